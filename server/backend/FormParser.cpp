/*
 * Reads a form body chunk by chunk and collects its fields, from URL-encoded or multipart input.
 * start() picks the encoding from the content type, feed() takes chunks that may be split at any
 * byte, and finish() closes the last pair or checks that the closing delimiter came. URL-encoded
 * bytes go through a state machine one at a time, while multipart bytes gather in a buffer that
 * keeps only what is still undecided. Both build the current field in the same name and value, and
 * the first failure sticks and stops later calls.
 */
#include "server/backend/FormParser.h"

#include <algorithm>
#include <optional>

namespace tarrow::backend {

namespace {

constexpr size_t kMaxPartHeaderBytes = 1024;  ///< the header block of one multipart part
constexpr size_t kMaxBoundaryBytes = 70;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool startsWithNoCase(std::string_view text, std::string_view head) {
  if (text.size() < head.size()) return false;
  for (size_t i = 0; i < head.size(); ++i)
    if (lower(text[i]) != lower(head[i])) return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

/// The value of `key=` among the ";"-separated parameters of a header value, unquoted.
std::optional<std::string> parameter(std::string_view value, std::string_view key) {
  size_t at = 0;
  while ((at = value.find(';', at)) != std::string_view::npos) {
    std::string_view rest = trim(value.substr(++at));
    // The "=" must follow the key directly, so looking for "name" skips a parameter such as
    // "name*=x".
    if (!startsWithNoCase(rest, key) || rest.size() <= key.size() || rest[key.size()] != '=') continue;
    rest.remove_prefix(key.size() + 1);
    if (!rest.empty() && rest.front() == '"') {
      auto close = rest.find('"', 1);
      if (close == std::string_view::npos) return std::nullopt;
      return std::string(rest.substr(1, close - 1));
    }
    return std::string(trim(rest.substr(0, rest.find(';'))));
  }
  return std::nullopt;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void FormParser::start(std::string_view contentType, size_t maxFieldBytes, size_t maxFields) {
  maxFieldBytes_ = maxFieldBytes;
  maxFields_ = maxFields;
  std::string_view type = trim(contentType.substr(0, contentType.find(';')));
  // The size test turns the prefix match into an exact one, still without regard to case.
  if (startsWithNoCase(type, "application/x-www-form-urlencoded") &&
      type.size() == std::string_view("application/x-www-form-urlencoded").size()) {
    encoding_ = Encoding::UrlEncoded;
  } else if (startsWithNoCase(type, "multipart/form-data") && type.size() == std::string_view("multipart/form-data").size()) {
    auto boundary = parameter(contentType, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > kMaxBoundaryBytes) {
      fail(Failure::Malformed);
      return;
    }
    encoding_ = Encoding::Multipart;
    // With the line break as part of the delimiter, the break that precedes a boundary stays out
    // of the field's content.
    delimiter_ = "\r\n--" + *boundary;
    pending_ = "\r\n";  // the first delimiter opens the body without a line break before it
  }
}

void FormParser::startUrlEncoded(size_t maxFieldBytes, size_t maxFields) {
  start("application/x-www-form-urlencoded", maxFieldBytes, maxFields);
}

bool FormParser::fail(Failure why) {
  if (failure_ == Failure::None) failure_ = why;
  return false;
}

bool FormParser::feed(std::string_view bytes) {
  if (failure_ != Failure::None) return false;
  switch (encoding_) {
    case Encoding::UrlEncoded: return feedUrlEncoded(bytes);
    case Encoding::Multipart: return feedMultipart(bytes);
    case Encoding::Ignored: return true;
  }
  return true;
}

bool FormParser::finish() {
  if (failure_ != Failure::None) return false;
  if (encoding_ == Encoding::UrlEncoded) {
    // Feeding "&" makes urlByte() settle the unfinished escape and close the pair; the
    // endUrlPair() below then finds an empty name and no value, and adds nothing.
    if (escapeDigits_ >= 0 && !urlByte('&')) return false;  // a dangling "%" stays as typed
    return endUrlPair();
  }
  if (encoding_ == Encoding::Multipart && phase_ != Phase::Epilogue) return fail(Failure::Malformed);
  return true;
}

// ---- URL-encoded

bool FormParser::feedUrlEncoded(std::string_view bytes) {
  for (char c : bytes)
    if (!urlByte(c)) return false;
  return true;
}

bool FormParser::urlByte(char c) {
  std::string& into = inValue_ ? value_ : name_;
  auto append = [&](char decoded) {
    into += decoded;
    // Tested after each byte, so a field never grows more than one byte past the limit. An
    // overlong name is itself reported by its first 64 bytes.
    if (into.size() <= maxFieldBytes_) return true;
    failedField_ = inValue_ ? name_ : name_.substr(0, 64);
    return fail(Failure::FieldTooLong);
  };
  // escapeDigits_ is negative outside an escape and otherwise counts the digits read, which lets
  // an escape span two chunks. "%4a" becomes 4 * 16 + 10 = 74, the letter "J".
  if (escapeDigits_ >= 0) {
    int digit = hexDigit(c);
    if (digit >= 0) {
      escapeValue_ = escapeValue_ * 16 + digit;
      if (++escapeDigits_ < 2) return true;
      escapeDigits_ = -1;
      return append(static_cast<char>(escapeValue_));
    }
    // Not an escape after all: the "%" and any digit read stand for themselves.
    bool oneDigit = escapeDigits_ == 1;
    int first = escapeValue_;
    escapeDigits_ = -1;
    if (!append('%')) return false;
    if (oneDigit && !append("0123456789ABCDEF"[first])) return false;
  }
  // Also reached after a broken escape, so the byte that broke it keeps its own meaning: "%%41"
  // yields "%A", the second "%" starting a new escape.
  switch (c) {
    case '%': escapeDigits_ = 0; escapeValue_ = 0; return true;
    case '+': return append(' ');
    case '=':
      // Only the first "=" splits the pair: "a=b=c" gives the name "a" and the value "b=c".
      if (inValue_) return append('=');
      inValue_ = true;
      return true;
    case '&': return endUrlPair();
    default: return append(c);
  }
}

bool FormParser::endUrlPair() {
  // Empty pairs, as in "a=1&&b=2", add no field and do not count towards the limit; "=x" does,
  // because its value has begun.
  if (!name_.empty() || inValue_) {
    if (fields_.size() >= maxFields_) return fail(Failure::TooManyFields);
    fields_.emplace(std::move(name_), std::move(value_));
  }
  // A moved-from string has unspecified content, so both are cleared before the next pair builds
  // on them.
  name_.clear();
  value_.clear();
  inValue_ = false;
  return true;
}

// ---- multipart

bool FormParser::feedMultipart(std::string_view bytes) {
  // `at` counts the settled bytes of the buffer, which are erased together after the loop. The
  // views taken inside point into the buffer, so it must not change until then.
  pending_.append(bytes);
  size_t at = 0;
  for (;;) {
    std::string_view rest = std::string_view(pending_).substr(at);
    if (phase_ == Phase::Epilogue) {
      at = pending_.size();
      break;
    }
    if (phase_ == Phase::Preamble || phase_ == Phase::Content) {
      auto found = rest.find(delimiter_);
      if (found == std::string_view::npos) {
        // Everything but a possible start of the delimiter is settled.
        size_t keep = std::min(rest.size(), delimiter_.size() - 1);
        // With the 5-byte delimiter "\r\n--B" the last 4 bytes wait for the next chunk, since they
        // may be its beginning; the content before them goes to the field now. In the preamble
        // those earlier bytes are simply dropped.
        if (phase_ == Phase::Content && !partContent(rest.substr(0, rest.size() - keep))) return false;
        at += rest.size() - keep;
        break;
      }
      if (phase_ == Phase::Content && (!partContent(rest.substr(0, found)) || !endPart())) return false;
      at += found + delimiter_.size();
      phase_ = Phase::AfterDelimiter;
      continue;
    }
    if (phase_ == Phase::AfterDelimiter) {
      // Two bytes are needed to tell the closing "--" from the line break that leads to another
      // part.
      if (rest.size() < 2) break;
      if (rest.substr(0, 2) == "--") {
        phase_ = Phase::Epilogue;
        continue;
      }
      // Transport padding may sit between the delimiter and its line break.
      auto eol = rest.find("\r\n");
      if (eol == std::string_view::npos) {
        // Bounds how much the buffer gathers while the line break has not come.
        if (rest.size() > kMaxPartHeaderBytes) return fail(Failure::Malformed);
        break;
      }
      if (!trim(rest.substr(0, eol)).empty()) return fail(Failure::Malformed);
      at += eol + 2;
      phase_ = Phase::Headers;
      continue;
    }
    // Headers of a part, up to the empty line.
    auto end = rest.find("\r\n\r\n");
    if (end == std::string_view::npos) {
      if (rest.size() > kMaxPartHeaderBytes) return fail(Failure::Malformed);
      break;
    }
    // The slice includes the line break of the last header, so partHeaders() finds one at the end
    // of every line.
    if (end > kMaxPartHeaderBytes || !partHeaders(rest.substr(0, end + 2))) return fail(Failure::Malformed);
    at += end + 4;
    phase_ = Phase::Content;
  }
  pending_.erase(0, at);
  return true;
}

bool FormParser::partHeaders(std::string_view headers) {
  name_.clear();
  value_.clear();
  bool named = false;
  for (size_t start = 0; start < headers.size();) {
    size_t eol = headers.find("\r\n", start);
    std::string_view line = headers.substr(start, eol - start);
    start = eol + 2;
    if (!startsWithNoCase(line, "content-disposition:")) continue;
    std::string_view value = line.substr(std::string_view("content-disposition:").size());
    if (!startsWithNoCase(trim(value), "form-data")) return false;
    auto name = parameter(value, "name");
    if (!name) return false;
    name_ = std::move(*name);
    named = true;
  }
  // A part without a content-disposition line has no field name, and the caller then rejects the
  // whole body as malformed.
  return named;
}

// Runs once or more per part, as content is settled, so the limit applies to the accumulated value
// and not to a single chunk.
bool FormParser::partContent(std::string_view bytes) {
  value_.append(bytes);
  if (value_.size() <= maxFieldBytes_) return true;
  failedField_ = name_;
  return fail(Failure::FieldTooLong);
}

bool FormParser::endPart() {
  // Checked before storing, so a body may hold exactly maxFields_ fields and fails when the next
  // part ends.
  if (fields_.size() >= maxFields_) return fail(Failure::TooManyFields);
  fields_.emplace(std::move(name_), std::move(value_));
  name_.clear();
  value_.clear();
  return true;
}

}  // namespace tarrow::backend
