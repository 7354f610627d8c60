/*
 * Answers the share page and builds its journal entry in one pass. The "data" query value is
 * Base64-decoded and parsed as a JSON object. If either step fails, the reply is a 400 page and
 * the entry stays undecoded. Otherwise the raw JSON and the decoded pairs go into the entry, and
 * the signature computed from the pairs and the salt is compared as text with the "sign" value. A
 * match gives a 200 page naming four fields, and a mismatch gives a 403. The entry always ends
 * with the reply's status and body.
 */
#include "dev_service/share_handlers.h"

#include <cstdint>
#include <optional>
#include <string>

#include "dev_service/json_params.h"
#include "dev_service/protocol_codec.h"

namespace dev_service {
namespace {

// Returns the value of the first query pair named `key`, or an empty string when there is none. An
// absent "data" therefore fails decoding because it is empty.
std::string queryValue(const HttpRequest& request, std::string_view key) {
  for (const auto& [name, value] : request.query) {
    if (name == key) return value;
  }
  return {};
}

int base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard Base64 with "=" padding; nothing for anything else.
std::optional<std::string> base64Text(std::string_view text) {
  // Each four characters carry three bytes, so only lengths that are multiples of four are taken,
  // and a digit after any "=" refuses the whole text.
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  std::size_t padding = 0;
  for (char c : text) {
    if (c == '=') {
      ++padding;
      continue;
    }
    const int digit = base64Digit(c);
    if (digit < 0 || padding > 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(digit);
    if (++count == 4) {
      out += static_cast<char>((bits >> 16) & 0xff);
      out += static_cast<char>((bits >> 8) & 0xff);
      out += static_cast<char>(bits & 0xff);
      bits = 0;
      count = 0;
    }
  }
  if (padding > 2) return std::nullopt;
  // A final group of two digits holds 12 bits, whose top eight form one byte; three digits hold 18
  // bits, whose top 16 form two bytes. Leftover low bits are dropped.
  if (count == 2) out += static_cast<char>((bits >> 4) & 0xff);
  if (count == 3) {
    out += static_cast<char>((bits >> 10) & 0xff);
    out += static_cast<char>((bits >> 2) & 0xff);
  }
  return out;
}

// Escapes these four characters so that values taken from the request are written into the page as
// text rather than markup.
std::string htmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

HttpResponse page(int status, const std::string& body) {
  HttpResponse response;
  response.status = status;
  response.contentType = "text/html; charset=utf-8";
  response.body =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Share</title>"
      "</head><body>" +
      body + "</body></html>";
  return response;
}

}  // namespace

SharePageExchange answerSharePage(const HttpRequest& request, std::string_view salt) {
  SharePageExchange exchange;
  JournalEntry& entry = exchange.entry;
  entry.method = request.method;
  entry.path = std::string(kSharePagePath);
  entry.headers = request.headers;

  const auto json = base64Text(queryValue(request, "data"));
  const auto object = json ? parseJsonObject(*json) : std::nullopt;
  if (!object) {
    exchange.response = page(400, "<p>The share data could not be read.</p>");
  } else {
    entry.decoded = true;
    entry.paramsJson = *json;
    entry.params = paramsOf(*object);
    entry.signatureOk = signatureOf(entry.params, salt) == queryValue(request, "sign");
    exchange.response =
        entry.signatureOk
            ? page(200, "<h1>Share</h1><p>product " +
                            htmlEscaped(textParam(*object, "productCode")) + ", player " +
                            htmlEscaped(textParam(*object, "uid")) + ", server " +
                            htmlEscaped(textParam(*object, "serverInfo")) + ", role " +
                            htmlEscaped(textParam(*object, "roleInfo")) + "</p>")
            : page(403, "<p>The share link is not valid.</p>");
  }
  entry.status = exchange.response.status;
  entry.replyBody = exchange.response.body;
  return exchange;
}

}  // namespace dev_service
