// dev_service: the local account service as a program.
//
//   dev_service [--port N] [--db FILE] [--prefix PATH] [--title T]
//               [--country CC] [--key KEY] [--share-salt SALT] [--code CODE] [--quiet]
//   dev_service --help   (each option, and the service's limits)
//
// Listens on 127.0.0.1 only, prints the base URL on the first line of
// standard output and the admin secret (for the "X-Dev-Secret" header of the
// /_dev/ routes) on the second, and serves until SIGINT or SIGTERM.
// Unless --quiet, it logs one line per request and prints every verification
// code it "e-mails" (it sends no mail), so a player can type the code in.
// It raises its soft limit of open descriptors to the hard one, so that the
// service's connection limit is not cut short by the usual soft limit.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dev_service/dev_service.h"
#include "dev_service/http_server.h"
#include "dev_service/protocol_codec.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) {
  stopRequested = 1;
}

// Each connection holds a descriptor: as many as the process may have.
void raiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: dev_service [--port N] [--db FILE] [--prefix PATH] [--title T]\n"
               "                   [--country CC] [--key KEY] [--share-salt SALT] [--code CODE]\n"
               "                   [--quiet] [--help]\n");
}

void help() {
  const dev_service::ServiceOptions service;
  const dev_service::HttpServerSettings server;
  usage(stdout);
  std::printf(
      "\nServes the account service on 127.0.0.1 until SIGINT or SIGTERM.\n"
      "  --port N           port to listen on (default: a free one)\n"
      "  --db FILE          SQLite database file (default: in memory)\n"
      "  --prefix PATH      base path of the account routes, such as api/ (default: none)\n"
      "  --title T          title the init reply reports (default: %s)\n"
      "  --country CC       country code the init reply reports (default: %s)\n"
      "  --key KEY          shared key of payloads and signatures (default: the SDK's)\n"
      "  --share-salt SALT  salt of the share page's signature (default: the SDK's)\n"
      "  --code CODE        every verification code sent is CODE (default: six random digits)\n"
      "  --quiet            no line per request and no codes on the console\n"
      "  --help             this text\n"
      "Limits:\n"
      "  request deadline   %lld ms for each request's headers and body\n"
      "  connections        %u open at once (fewer when descriptors are short); the longest\n"
      "                     incomplete request goes for a newcomer, else 503\n"
      "  body size          %zu bytes; a larger Content-Length is refused with 413\n"
      "  bodies in flight   %zu bytes of request bodies held at once; past it a body over %zu "
      "bytes is refused with 503\n",
      service.title.c_str(), service.countryCode.c_str(),
      static_cast<long long>(service.requestDeadline.count()), server.connectionLimit,
      dev_service::kMaxRequestBodyBytes, server.bodiesInFlightBytes, server.smallBodyBytes);
}

}  // namespace

int main(int argc, char** argv) {
  dev_service::ServiceOptions options;
  options.logRequests = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help") {
      help();
      return 0;
    } else if (arg == "--quiet") {
      options.logRequests = false;
    } else if (arg == "--port" && hasValue) {
      options.port = std::atoi(argv[++i]);
    } else if (arg == "--db" && hasValue) {
      options.databasePath = argv[++i];
    } else if (arg == "--prefix" && hasValue) {
      options.pathPrefix = argv[++i];
    } else if (arg == "--title" && hasValue) {
      options.title = argv[++i];
    } else if (arg == "--country" && hasValue) {
      options.countryCode = argv[++i];
    } else if (arg == "--key" && hasValue) {
      options.sharedKey = argv[++i];
    } else if (arg == "--share-salt" && hasValue) {
      options.sharePageSalt = argv[++i];
    } else if (arg == "--code" && hasValue) {
      options.fixedCode = argv[++i];
    } else {
      usage(stderr);
      return 2;
    }
  }

  raiseDescriptorLimit();
  dev_service::DevService service(options);
  if (!service.start()) return 1;
  std::printf("%s\n", service.baseUrl().c_str());
  std::printf("admin secret: %s\n", service.adminSecret().c_str());
  std::fflush(stdout);

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!stopRequested) {
    struct timespec pause = {0, 100 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  service.stop();
  return 0;
}
