// skyramp-content-server: serves a content folder read-only over HTTP.
#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>

#include "tools/content-server/content_server.h"

namespace {
// Starts the server from the command-line options, then sleeps until SIGINT or SIGTERM sets this
// flag, and stops the server in the main thread. The handlers do nothing but set it, as little
// else is allowed inside a signal handler.
volatile std::sig_atomic_t stop_requested = 0;
}

int main(int argc, char** argv) {
    skyramp::ContentServerOptions options;
    CLI::App app{"Serves one folder read-only: GET and HEAD, no listings."};
    app.add_option("--root", options.root, "the folder to serve")->required()->check(CLI::ExistingDirectory);
    app.add_option("--bind", options.bind, "the address to listen on");
    app.add_option("--port", options.port, "the port; 0 picks a free one");
    app.add_option("--throttle", options.throttle_bytes_per_s, "bytes per second of each body; 0 unlimited");
    CLI11_PARSE(app, argc, argv);

    skyramp::ContentServer server(options);
    const auto port = server.start();
    if (!port) return 1;
    // Flushed at once, so a process reading this through a pipe learns the port while the server
    // runs.
    std::cout << "port " << *port << std::endl;
    std::signal(SIGINT, [](int) { stop_requested = 1; });
    std::signal(SIGTERM, [](int) { stop_requested = 1; });
    sigset_t none;
    sigemptyset(&none);
    while (!stop_requested) sigsuspend(&none);
    server.stop();
    return 0;
}
