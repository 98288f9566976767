#pragma once
// Typed remote-call arguments: what a call's arguments become on the wire, and how a
// handler's parameter list is checked against the values that arrived.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/net/Value.h"

namespace tarrow::net {

inline Value toValue(bool v) { return v; }
inline Value toValue(uint8_t v) { return v; }
inline Value toValue(int16_t v) { return v; }
inline Value toValue(int32_t v) { return v; }
inline Value toValue(float v) { return v; }
inline Value toValue(double v) { return v; }
inline Value toValue(const std::string& v) { return v; }
inline Value toValue(const char* v) { return v ? Value(std::string(v)) : Value(); }
inline Value toValue(const std::optional<std::string>& v) { return v ? Value(*v) : Value(); }
inline Value toValue(const Vec3& v) { return v; }
inline Value toValue(const Quat& v) { return v; }
inline Value toValue(const TextArray& v) { return v; }
inline Value toValue(const Value& v) { return v; }
// Any other type would travel as something the handler does not expect.
template <class T>
Value toValue(const T&) = delete;

/// Takes one argument as the parameter type; false (with the reason) on a mismatch.
template <class T>
bool fromValue(const Value& v, T& out, std::string& error) {
  if constexpr (std::is_same_v<T, Value>) {
    out = v;
    return true;
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    if (typeOf(v) == ValueType::Null) {
      out.reset();
      return true;
    }
    if (auto s = std::get_if<std::string>(&v)) {
      out = *s;
      return true;
    }
    error = fmt::format("{} found, string expected", typeName(typeOf(v)));
    return false;
  } else {
    if (auto p = std::get_if<T>(&v)) {
      out = *p;
      return true;
    }
    error = fmt::format("{} found, {} expected", typeName(typeOf(v)), typeName(static_cast<ValueType>(Value(T{}).index())));
    return false;
  }
}

template <size_t I, class T>
bool argumentAt(const std::vector<Value>& args, T& out, std::string& error) {
  std::string why;
  if (fromValue(args[I], out, why)) return true;
  error = fmt::format("argument {}: {}", I + 1, why);
  return false;
}

template <class Tuple, size_t... I>
bool allArguments(const std::vector<Value>& args, Tuple& values, std::string& error, std::index_sequence<I...>) {
  return (argumentAt<I>(args, std::get<I>(values), error) && ...);
}

/// Runs a handler with the arguments converted to its parameter types, or explains why not.
using CallInvoker = std::function<bool(const std::vector<Value>& args, std::string& error)>;

template <class... A, class F>
CallInvoker makeInvoker(F fn) {
  return [fn = std::move(fn)](const std::vector<Value>& args, std::string& error) mutable {
    if (args.size() != sizeof...(A)) {
      error = fmt::format("{} arguments, {} expected", args.size(), sizeof...(A));
      return false;
    }
    std::tuple<std::decay_t<A>...> values;
    if (!allArguments(args, values, error, std::index_sequence_for<A...>{})) return false;
    std::apply(fn, values);
    return true;
  };
}

template <class T>
struct CallSignature : CallSignature<decltype(&T::operator())> {};
template <class C, class R, class... A>
struct CallSignature<R (C::*)(A...) const> {
  template <class F>
  static CallInvoker invoker(F fn) { return makeInvoker<A...>(std::move(fn)); }
};
template <class C, class R, class... A>
struct CallSignature<R (C::*)(A...)> {
  template <class F>
  static CallInvoker invoker(F fn) { return makeInvoker<A...>(std::move(fn)); }
};

}  // namespace tarrow::net
