#include "tools/pageserver/StaticHttpServer.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

// till-page-server FOLDER [ADDRESS]: serves FOLDER on ADDRESS (127.0.0.1 by default) with a
// free port, prints "port N" once listening, and runs until it is terminated.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [ADDRESS]\n", argv[0]);
        return 2;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    tools::StaticHttpServer server(argv[1]);
    auto port = server.start(argc > 2 ? argv[2] : "127.0.0.1");
    if (!port) {
        std::fprintf(stderr, "till-page-server: %s\n", port.error().description.c_str());
        return 1;
    }
    std::printf("port %d\n", *port);
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    return 0;
}
