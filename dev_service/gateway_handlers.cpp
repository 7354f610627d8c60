/*
 * Answers the gateway routes served at the origin's root. These are signed GET reads for the user
 * centre and the pop-up, a signed POST for task events, the task-centre page, and static HTML
 * pages and pictures under "pages/". gatewayRoute() maps a request path to its route, and
 * answerGateway() dispatches on that route. Each answer builds a GatewayExchange holding the
 * response and the journal entry, whose common fields answerGateway fills in last. A scripted
 * fault passed in replaces the finished honest response through faultResponse. Gateway replies use
 * a "success" envelope, and every signature is the MD5 of fixed "key=value" text ending in the
 * product code.
 */
#include "dev_service/gateway_handlers.h"

#include <array>
#include <vector>

#include "dev_service/json_params.h"
#include "dev_service/page_pictures.h"
#include "dev_service/protocol_codec.h"
#include "dev_service/store.h"

namespace dev_service {

namespace {

// Routes are written without the leading '/' that the request path carries.
constexpr std::string_view kUserCenterRoute = "account/v1/public/user-center";
constexpr std::string_view kPopupRoute = "account/v1/public/games/popup";
constexpr std::string_view kTaskEventRoute = "quest/v1/public/quest/event";
// This route begins with the user-centre route plus '/', so gatewayRoute must test it exactly
// before the prefix match.
constexpr std::string_view kTaskCentreRoute = "account/v1/public/user-center/redirect";
constexpr std::string_view kPagesPrefix = "pages/";

bool startsWith(std::string_view text, std::string_view prefix) {
  // substr clamps at the text's end, so a prefix longer than the text compares unequal instead of
  // throwing.
  return text.substr(0, prefix.size()) == prefix;
}

// Splits on every '/' and keeps empty pieces: "a//b/" gives "a", "", "b", "". An empty text gives
// one empty piece, so signedPathOf's count check sees the path's exact shape.
std::vector<std::string> splitPieces(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t at = text.find('/'); at != std::string_view::npos; at = text.find('/', start)) {
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

// Example: uid 7, ts 100, code p1 hashes "userId=7&ts=100&p1". The same text verifies both
// signed-read paths and task-centre links.
std::string pathToken(std::string_view uid, std::string_view ts, std::string_view code) {
  return md5Hex("userId=" + std::string(uid) + "&ts=" + std::string(ts) + "&" + std::string(code));
}

HttpResponse jsonResponse(int status, const nlohmann::json& body) {
  return {status, compactJson(body), "application/json", false};
}

// The gateway's refusal shape: "success" instead of "result", and an "errors" object carrying the
// id. record() logs such a reply by its "success" value.
nlohmann::json gatewayRefusal(const std::string& message, long long id = kErrorGeneric) {
  return {{"success", false}, {"message", message}, {"errors", {{"id", id}, {"message", message}}}};
}

// ---- pages ---------------------------------------------------------------------

std::string htmlEscaped(std::string_view text) {
  // Escapes the five characters that can end text or an attribute, e.g. "a<b" becomes "a&lt;b";
  // every other byte, UTF-8 included, is copied unchanged.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Script messages reach the SDK's web page screen through the handlers it
// registers ("handleEvent", "qyxCloseScreen"); elsewhere they go nowhere.
constexpr std::string_view kPostScript =
    "<script>function post(name, body) {"
    " var handlers = window.webkit && window.webkit.messageHandlers;"
    " if (handlers && handlers[name]) handlers[name].postMessage(body); }</script>";

// Wraps bodyHtml in a full page that includes the post() helper. Only the title is escaped here,
// so callers escape any text they put into bodyHtml. transparent clears the page background while
// the card stays white.
HttpResponse htmlPage(int status, std::string_view title, const std::string& bodyHtml,
                      bool transparent = false) {
  std::string page =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>" +
      htmlEscaped(title) + "</title><style>body{font-family:sans-serif;margin:0;" +
      (transparent ? "background:transparent;" : "background:#ffffff;") +
      "}.card{margin:24px;padding:16px;border-radius:8px;background:#ffffff;"
      "box-shadow:0 2px 8px rgba(0,0,0,.3)}</style>" +
      std::string(kPostScript) + "</head><body>" + bodyHtml + "</body></html>";
  return {status, std::move(page), "text/html; charset=utf-8", false};
}

// A small solid picture (8 x 8, RGB 80 153 252) for any other picture name.
constexpr std::array<unsigned char, 74> kPicture = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x08, 0x02, 0x00, 0x00, 0x00, 0x4b,
    0x6d, 0x29, 0xdc, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x08,
    0x98, 0xf9, 0x07, 0x2b, 0x62, 0x18, 0x5a, 0x12, 0x00, 0x35, 0x89, 0x79, 0x41, 0x38, 0x96,
    0x95, 0x5f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

struct PageText {
  std::string_view name;
  std::string_view title;
  std::string_view text;
};

// Plain pages, searched linearly by pageNamed after the special names; a name in neither gets the
// 404 page.
constexpr PageText kPages[] = {
    {"profile", "Profile", "Your Velmora profile."},
    {"friends", "Friends", "Your friends."},
    {"coins", "Points", "Your points."},
    {"delete-account", "Delete account", "Deleting your account removes it for good."},
    {"event", "Event", "This season's event."},
    {"rewards", "Daily rewards", "Come back every day for a reward."},
    {"community", "Community", "News from the community."},
    {"terms", "Terms of Service", "The rules of playing Velmora games. Play fair and have fun."},
};

HttpResponse pageNamed(std::string_view name) {
  // A name needs more than the four characters of ".png" to count as a picture. Known pictures
  // come from pagePictureNamed and any other .png gets kPicture, so picture requests always answer
  // 200.
  if (name.size() > 4 && name.substr(name.size() - 4) == ".png") {
    if (const PagePicture* picture = pagePictureNamed(name)) {
      return {200, std::string(picture->bytes), "image/png", false};
    }
    return {200, std::string(kPicture.begin(), kPicture.end()), "image/png", false};
  }
  // The notice and the pop-up act through links carrying the SDK's markers
  // ("qyxsdk=close", "qyxsdk=task_center", "qyxsdk=open_outside"): the SDK
  // cancels such a link and closes, opens the task centre or opens the
  // address in the system browser.
  // A page that arrives and then breaks off: the browser shows it, then its
  // load fails.
  if (name == "dropped") {
    HttpResponse page = htmlPage(200, "Dropped",
                                 "<div class=\"card\"><h2>Dropped</h2><p>This page breaks off "
                                 "while it loads.</p></div>");
    // dropAfterBody cuts the connection only after the page is sent, unlike the CloseConnection
    // fault, which cuts it after the headers.
    page.dropAfterBody = true;
    return page;
  }
  if (name == "invisible-background") {
    return htmlPage(200, "Notice",
                    "<div class=\"card\"><h2>Notice</h2><p>A pop-up drawn by the page itself."
                    "</p><p><a href=\"?qyxsdk=task_center&amp;redirectType=reward\">Open the "
                    "task centre</a></p><p><a href=\"?qyxsdk=close\">Close</a></p></div>",
                    true);
  }
  if (name == "notice") {
    return htmlPage(200, "Notice",
                    "<div class=\"card\"><h2>Notice</h2><p>Welcome back! The spring event starts "
                    "today.</p><p><a href=\"?qyxsdk=task_center&amp;redirectType=reward\">Claim "
                    "your reward in the task centre</a></p><p><a "
                    "href=\"/pages/event?qyxsdk=open_outside\">Read more in your browser</a>"
                    "</p></div>");
  }
  // A form the player types into: its button posts what was typed.
  if (name == "feedback") {
    return htmlPage(200, "Feedback",
                    "<div class=\"card\"><h2>Feedback</h2><p><input id=\"message\" "
                    "type=\"text\" style=\"width:200px;height:32px;font-size:16px\"></p>"
                    "<p><button id=\"send\" style=\"width:120px;height:40px\" "
                    "onclick=\"post('handleEvent', {feedback: "
                    "document.getElementById('message').value})\">Send</button></p></div>");
  }
  for (const PageText& page : kPages) {
    if (page.name != name) continue;
    return htmlPage(200, page.title,
                    "<div class=\"card\"><h2>" + htmlEscaped(page.title) + "</h2><p>" +
                        htmlEscaped(page.text) + "</p></div>");
  }
  // An unknown name gets an HTML 404 rather than a gateway refusal.
  return htmlPage(404, "Not found", "<p>There is no such page.</p>");
}

// ---- reads -------------------------------------------------------------------------

struct SignedPath {
  std::string uid, ts, code, token;
  // tokenOk says whether the token piece equals pathToken of the other three pieces.
  bool tokenOk = false;
};

// "<uid>/<ts>/<code>/<token>" after the route; nothing for another shape.
std::optional<SignedPath> signedPathOf(std::string_view path, std::string_view route) {
  // The route must be followed by '/' and then exactly four pieces, e.g. route +
  // "/7/100/p1/<token>" gives uid 7, ts 100 and code p1. A fifth piece or a trailing '/' makes
  // five pieces and yields nothing. The token is compared as text, so its case must match md5Hex's
  // output.
  if (!startsWith(path, route) || path.size() <= route.size() || path[route.size()] != '/') {
    return std::nullopt;
  }
  const auto pieces = splitPieces(path.substr(route.size() + 1));
  if (pieces.size() != 4) return std::nullopt;
  SignedPath signedPath{pieces[0], pieces[1], pieces[2], pieces[3]};
  signedPath.tokenOk = pathToken(signedPath.uid, signedPath.ts, signedPath.code) == pieces[3];
  return signedPath;
}

void journalSignedPath(JournalEntry& entry, const SignedPath& path) {
  using Kind = ParamValue::Kind;
  // The code piece is journaled as "productCode", the account protocol's parameter name, and the
  // token check is recorded as the signature result.
  entry.params = {{"uid", {Kind::String, path.uid}},
                  {"ts", {Kind::String, path.ts}},
                  {"productCode", {Kind::String, path.code}},
                  {"token", {Kind::String, path.token}}};
  entry.signatureOk = path.tokenOk;
}

nlohmann::json queryJson(const HttpRequest& request) {
  // Keeps every query pair as a [key, value] array in request order, duplicates included.
  nlohmann::json pairs = nlohmann::json::array();
  for (const auto& [key, value] : request.query) pairs.push_back({key, value});
  return pairs;
}

// The name the centre shows for an address: the part before its "@" (the
// whole address when that part is empty or there is no "@").
std::string nicknameOf(std::string_view email) {
  const std::size_t at = email.find('@');
  return std::string(at == 0 || at == std::string_view::npos ? email : email.substr(0, at));
}

// `email` is the account's registered or bound address; an account without
// one (a guest) gets a stand-in name and address made from its uid.
nlohmann::json userCentreData(const std::string& uid, const std::string& email,
                              std::string_view origin) {
  // Every address is absolute under the origin's "pages/", so the client loads pictures and pages
  // from this same service. The friend count and coin total are fixed values.
  const std::string pages = std::string(origin) + "/" + std::string(kPagesPrefix);
  // The pictures are drawn at twice their size in points, hence "@2x".
  auto tile = [&](const char* name, const char* page, const char* icon, bool redDot) {
    return nlohmann::json{{"icon", pages + icon},
                          {"name", name},
                          {"url", pages + page},
                          {"showRedNotification", redDot}};
  };
  return {{"user",
           {{"id", uid},
            {"nickname", email.empty() ? "Player " + uid : nicknameOf(email)},
            {"email", email.empty() ? "player" + uid + "@example.com" : email},
            {"configuration", {{"image", pages + "head@2x.png"}}},
            {"friendCount", 3},
            {"totalCoin", 120}}},
          {"banners",
           nlohmann::json::array({{{"image", pages + "banner@2x.png"}, {"url", pages + "event"}}})},
          {"buttons",
           nlohmann::json::array({tile("Daily rewards", "rewards", "tile-rewards@2x.png", true),
                                  tile("Events", "event", "tile-events@2x.png", false),
                                  tile("Community", "community", "tile-community@2x.png", false)})},
          {"profileURL", pages + "profile"},
          {"friendURL", pages + "friends"},
          {"coinURL", pages + "coins"},
          {"deleteURL", pages + "delete-account"}};
}

// answerGateway calls this only for the user-centre and pop-up routes, so whatever is not the user
// centre gets the pop-up's answer below.
GatewayExchange answerSignedRead(std::string_view route, const HttpRequest& request,
                                 const GatewaySwitches& switches, std::string_view origin,
                                 const Store& store) {
  GatewayExchange exchange;
  const std::string_view path = std::string_view(request.path).substr(1);
  const auto signedPath = signedPathOf(path, route);
  // The query is journaled before any check, so refused reads still show it.
  exchange.entry.paramsJson = compactJson(queryJson(request));
  // A wrong method or path shape gets 404 and no journaled pieces. A well-formed path with a bad
  // token is journaled, then answered 200 with a refusal.
  if (request.method != "GET" || !signedPath) {
    exchange.response = jsonResponse(404, gatewayRefusal("Unknown request", kErrorUnknownPath));
    return exchange;
  }
  journalSignedPath(exchange.entry, *signedPath);
  if (!signedPath->tokenOk) {
    exchange.response =
        jsonResponse(200, gatewayRefusal("The link token does not match", kErrorBadSignature));
    return exchange;
  }
  if (route == kUserCenterRoute) {
    nlohmann::json data =
        userCentreData(signedPath->uid, store.emailOfUid(signedPath->uid), origin);
    // deleteURL is removed first; userCenterFails, when set, then replaces the whole answer with a
    // refusal anyway.
    if (!switches.userCenterDeleteURL) data.erase("deleteURL");
    exchange.response = switches.userCenterFails
                            ? jsonResponse(200, gatewayRefusal("The user centre is unavailable"))
                            : jsonResponse(200, {{"success", true}, {"data", std::move(data)}});
    return exchange;
  }
  const std::string pages = std::string(origin) + "/" + std::string(kPagesPrefix);
  switch (switches.popup) {
    case PopupReply::NoticePage:
      exchange.response = jsonResponse(200, {{"success", true}, {"data", pages + "notice"}});
      break;
    case PopupReply::InvisibleBackgroundPage:
      exchange.response =
          jsonResponse(200, {{"success", true}, {"data", pages + "invisible-background"}});
      break;
    // Success with no "data" field at all.
    case PopupReply::NoAddress:
      exchange.response = jsonResponse(200, {{"success", true}});
      break;
  }
  return exchange;
}

// ---- the task centre ------------------------------------------------------------

std::string queryValue(const HttpRequest& request, std::string_view key) {
  // The first match wins. An absent key and an empty value both give "", so a missing field is
  // hashed as empty text.
  for (const auto& [name, value] : request.query) {
    if (name == key) return value;
  }
  return {};
}

// No method check. The link's query carries its own signature: token must equal pathToken(userID,
// ts, productCode). Every query pair is journaled, and a repeated key keeps its last value.
GatewayExchange answerTaskCentre(const HttpRequest& request) {
  GatewayExchange exchange;
  for (const auto& [key, value] : request.query) {
    exchange.entry.params[key] = {ParamValue::Kind::String, value};
  }
  exchange.entry.paramsJson = compactJson(queryJson(request));
  const std::string uid = queryValue(request, "userID");
  exchange.entry.signatureOk =
      pathToken(uid, queryValue(request, "ts"), queryValue(request, "productCode")) ==
      queryValue(request, "token");
  if (!exchange.entry.signatureOk) {
    // An invalid link gets an HTML 403 rather than JSON, since a web view shows this route.
    exchange.response = htmlPage(403, "Task centre", "<p>This link is not valid.</p>");
    return exchange;
  }
  // Query values reach the page only through htmlEscaped; accountID and serverID appear only when
  // non-empty.
  std::string details = "<p>Player " + htmlEscaped(uid);
  if (const std::string account = queryValue(request, "accountID"); !account.empty()) {
    details += ", account " + htmlEscaped(account);
  }
  if (const std::string server = queryValue(request, "serverID"); !server.empty()) {
    details += ", server " + htmlEscaped(server);
  }
  details += "</p><p>Showing: " + htmlEscaped(queryValue(request, "redirectType")) + "</p>";
  exchange.response = htmlPage(
      200, "Task centre",
      "<div class=\"card\"><h2>Task centre</h2>"
      "<p><img src=\"/pages/tile-rewards@2x.png\" width=\"28\" height=\"28\" alt=\"\"> "
      "任务中心 · <span dir=\"rtl\">مركز المهام</span></p>" +
          details +
          "<button onclick=\"post('handleEvent', {event: 'claimReward'})\">Claim reward</button> "
          "<button onclick=\"post('qyxCloseScreen', {})\">Close</button>"
          // The SDK cancels this link and pushes the guest user centre.
          "<p><a href=\"?qyxsdk=back_to_center\">Back to the user centre</a></p></div>");
  return exchange;
}

// ---- the task event -------------------------------------------------------------

GatewayExchange answerTaskEvent(const HttpRequest& request) {
  GatewayExchange exchange;
  // Any method other than POST gets 404 without journaled parameters.
  if (request.method != "POST") {
    exchange.response = jsonResponse(404, gatewayRefusal("POST is expected", kErrorUnknownPath));
    return exchange;
  }
  // A body that is not a JSON object leaves params and paramsJson empty and fails the completeness
  // check below.
  const auto body = parseJsonObject(request.body);
  if (body) {
    exchange.entry.params = paramsOf(*body);
    exchange.entry.paramsJson = request.body;
  }
  const nlohmann::json empty = nlohmann::json::object();
  // A missing userData or eventData binds to the local empty object, so the checks below never
  // read an absent key.
  const nlohmann::json& user = body && body->contains("userData") ? (*body)["userData"] : empty;
  const nlohmann::json& event = body && body->contains("eventData") ? (*body)["eventData"] : empty;
  // ts and userData.uid must be integers, and eventData.name, sign and productCode must be
  // strings. eventData.value must be present but may have any type.
  const bool complete =
      body && body->contains("ts") && (*body)["ts"].is_number_integer() && user.is_object() &&
      user.contains("uid") && user["uid"].is_number_integer() && event.is_object() &&
      event.contains("name") && event["name"].is_string() && event.contains("value") &&
      body->contains("sign") && (*body)["sign"].is_string() && body->contains("productCode") &&
      (*body)["productCode"].is_string();
  if (!complete) {
    exchange.response = jsonResponse(200, gatewayRefusal("The event is incomplete"));
    return exchange;
  }
  const std::string name = event["name"].get<std::string>();
  // Example: name "login", ts 100, uid 7 and code p1 hash "eventCode=login&ts=100&uid=7&p1".
  // paramValueOf supplies each integer's decimal text.
  const std::string expected =
      md5Hex("eventCode=" + name + "&ts=" + paramValueOf((*body)["ts"]).text + "&uid=" +
             paramValueOf(user["uid"]).text + "&" + (*body)["productCode"].get<std::string>());
  exchange.entry.signatureOk = expected == (*body)["sign"].get<std::string>();
  if (!exchange.entry.signatureOk) {
    exchange.response =
        jsonResponse(200, gatewayRefusal("The event signature does not match", kErrorBadSignature));
    return exchange;
  }
  // The accepted reply echoes the event name; nothing is written to the store.
  exchange.response = jsonResponse(
      200, {{"success", true}, {"message", ""}, {"data", {{"name", name}, {"accepted", true}}}});
  return exchange;
}

// ---- faults -------------------------------------------------------------------------

HttpResponse faultResponse(const Fault& fault, HttpResponse honest) {
  // Mirrors the account service's faults in the gateway's "success" shape, so only JsonArray's
  // element still carries "result". Kinds other than Refuse and Status500Envelope answer 200 with
  // a JSON content type and an empty body unless set.
  HttpResponse response{200, "", "application/json", false};
  switch (fault.kind) {
    case FaultKind::Refuse:
      return jsonResponse(200, gatewayRefusal(fault.message, fault.errorId));
    case FaultKind::CloseConnection:
      response.dropAfterHeaders = true;
      return response;
    case FaultKind::EmptyBody:
      return response;
    case FaultKind::NonJson:
      response.body = "<html><body>Service unavailable</body></html>";
      return response;
    case FaultKind::JsonArray:
      // The same body as the account service's: its element has no "success".
      response.body = R"([{"result": true, "data": {}}])";
      return response;
    case FaultKind::JsonString:
      response.body = R"("success")";
      return response;
    case FaultKind::MissingResult:
      response.body = R"({"data": {}, "message": "no success here"})";
      return response;
    case FaultKind::Status500Envelope:
      // The honest body and content type are kept, HTML pages and pictures included; only the
      // status changes.
      honest.status = 500;
      return honest;
  }
  // Reached only for a value outside the enumerators; the honest response goes out unchanged.
  return honest;
}

}  // namespace

std::optional<std::string> gatewayRoute(std::string_view path) {
  // The two exact routes are tested first, because the task centre's path also starts with the
  // user-centre route and a '/'.
  if (path == kTaskCentreRoute || path == kTaskEventRoute) return std::string(path);
  // Signed paths collapse to their route, so every link to one read shares one journal and fault
  // key.
  for (std::string_view route : {kUserCenterRoute, kPopupRoute}) {
    if (startsWith(path, route) && path.size() > route.size() && path[route.size()] == '/') {
      return std::string(route);
    }
  }
  // Each page keeps its whole path as its route; "pages/" alone matches nothing.
  if (startsWith(path, kPagesPrefix) && path.size() > kPagesPrefix.size()) {
    return std::string(path);
  }
  return std::nullopt;
}

GatewayExchange answerGateway(const std::string& route, const HttpRequest& request,
                              const GatewaySwitches& switches, std::string_view origin,
                              const Store& store, const std::optional<Fault>& fault) {
  GatewayExchange exchange;
  // Which handler answers is chosen by the route that gatewayRoute returned, not by the raw path.
  if (route == kUserCenterRoute || route == kPopupRoute) {
    exchange = answerSignedRead(route, request, switches, origin, store);
  } else if (route == kTaskEventRoute) {
    exchange = answerTaskEvent(request);
  } else if (route == kTaskCentreRoute) {
    exchange = answerTaskCentre(request);
  } else {
    exchange.response = pageNamed(std::string_view(route).substr(kPagesPrefix.size()));
  }
  // The honest answer is always built first, so its journaled parameters and signature check
  // survive when a fault replaces the reply.
  if (fault) exchange.response = faultResponse(*fault, std::move(exchange.response));
  // The common fields are set after the fault is applied, so the journal holds the reply actually
  // sent, with status 0 for a dropped connection.
  exchange.entry.method = request.method;
  exchange.entry.path = route;
  exchange.entry.headers = request.headers;
  exchange.entry.bodyText = request.body;
  exchange.entry.status = exchange.response.dropAfterHeaders ? 0 : exchange.response.status;
  exchange.entry.replyBody = exchange.response.body;
  return exchange;
}

// Merges spec into current: absent keys keep their value and unknown keys are ignored. A present
// key of the wrong type, or an unknown popup name, rejects the whole spec, so
// {"popup":"none","deleteURL":1} changes nothing.
std::optional<GatewaySwitches> gatewaySwitchesFrom(const nlohmann::json& spec,
                                                   GatewaySwitches current) {
  if (!spec.is_object()) return std::nullopt;
  if (spec.contains("popup")) {
    const nlohmann::json& popup = spec["popup"];
    if (!popup.is_string()) return std::nullopt;
    const std::string name = popup.get<std::string>();
    if (name == "notice") {
      current.popup = PopupReply::NoticePage;
    } else if (name == "invisible-background") {
      current.popup = PopupReply::InvisibleBackgroundPage;
    } else if (name == "none") {
      current.popup = PopupReply::NoAddress;
    } else {
      return std::nullopt;
    }
  }
  if (spec.contains("userCenterFails")) {
    if (!spec["userCenterFails"].is_boolean()) return std::nullopt;
    current.userCenterFails = spec["userCenterFails"].get<bool>();
  }
  if (spec.contains("deleteURL")) {
    if (!spec["deleteURL"].is_boolean()) return std::nullopt;
    current.userCenterDeleteURL = spec["deleteURL"].get<bool>();
  }
  return current;
}

}  // namespace dev_service
