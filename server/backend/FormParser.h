#pragma once
// Reads the form fields of a request body as its bytes arrive: URL-encoded
// ("application/x-www-form-urlencoded") and multipart ("multipart/form-data") bodies. Memory stays
// bounded by the field limit whatever the body's size: a field that grows past it stops the parse
// at once. Bodies of any other type are counted and ignored. Query strings use the URL-encoded
// form (feed the part after "?").
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace tarrow::backend {

using FormFields = std::map<std::string, std::string, std::less<>>;

class FormParser {
 public:
  enum class Encoding { Ignored, UrlEncoded, Multipart };
  enum class Failure { None, FieldTooLong, TooManyFields, Malformed };

  FormParser() = default;
  /// `contentType` is the request's Content-Type value (empty for a query string).
  void start(std::string_view contentType, size_t maxFieldBytes, size_t maxFields);
  void startUrlEncoded(size_t maxFieldBytes, size_t maxFields);

  /// Takes the next bytes of the body; false once the parse failed (see failure()).
  bool feed(std::string_view bytes);
  /// The body is complete; false when it ended inside a multipart body.
  bool finish();

  Failure failure() const { return failure_; }
  /// The field whose value grew too long, for the answer ("field too long: NAME").
  const std::string& failedField() const { return failedField_; }
  /// The fields read; a repeated name keeps its first value.
  FormFields& fields() { return fields_; }

 private:
  bool fail(Failure why);
  bool feedUrlEncoded(std::string_view bytes);
  bool urlByte(char c);
  bool endUrlPair();
  bool feedMultipart(std::string_view bytes);
  bool partHeaders(std::string_view headers);
  bool partContent(std::string_view bytes);
  bool endPart();

  Encoding encoding_ = Encoding::Ignored;
  Failure failure_ = Failure::None;
  size_t maxFieldBytes_ = 0, maxFields_ = 0;
  FormFields fields_;
  std::string failedField_;
  std::string name_, value_;  ///< the field being read

  // URL-encoded: where in "name=value&" the parser is, and a "%" escape read so far.
  bool inValue_ = false;
  int escapeDigits_ = -1;  ///< -1: no escape; else how many hex digits follow the "%"
  int escapeValue_ = 0;

  // Multipart: the unscanned bytes, the delimiter "\r\n--BOUNDARY" and the current phase.
  enum class Phase { Preamble, AfterDelimiter, Headers, Content, Epilogue };
  Phase phase_ = Phase::Preamble;
  std::string pending_, delimiter_;
};

}  // namespace tarrow::backend
