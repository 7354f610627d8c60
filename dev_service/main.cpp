// dev_service: the local account service as a program.
//
//   dev_service [--port N] [--db FILE] [--prefix PATH] [--title T]
//               [--country CC] [--key KEY] [--share-salt SALT] [--code CODE] [--quiet]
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

void usage() {
  std::fprintf(stderr,
               "usage: dev_service [--port N] [--db FILE] [--prefix PATH] [--title T]\n"
               "                   [--country CC] [--key KEY] [--share-salt SALT] [--code CODE]\n"
               "                   [--quiet]\n");
}

}  // namespace

int main(int argc, char** argv) {
  dev_service::ServiceOptions options;
  options.logRequests = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--quiet") {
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
      usage();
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
