// SPDX-License-Identifier: GPL-3.0-or-later
// An instant translation page on loopback, for throughput figures:
//
//   qb-page-server PORTFILE [IDLE_SECONDS [DELAY_MS]]
//
// Listens on 127.0.0.1 on a free port, writes that port to PORTFILE once it accepts
// connections, and answers every GET /translate_t at once with a page of the size and shape the
// real one has: some kilobytes of HTML and script, the text sent echoed back as the
// TRANSLATED_TEXT='...' script string. It does no work beyond that, so what a client loop
// measures against it is the client's own cost. It stops by itself after IDLE_SECONDS (default
// 30) without a request, so a benchmark that dies cannot leave it behind. With DELAY_MS, every
// answer is held that long first, as a distant page would keep it, for the figures of several
// requests at once.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <httplib.h>
#include <iostream>
#include <string>
#include <thread>

namespace {

// The script string must survive the client's backslash and reference decoding unchanged:
// apostrophes and backslashes are the two characters that would not.
std::string EscapeScriptString(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\'')
            out += "\\x27";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

std::string Padding()
{
    // A real result page carries a few kilobytes of markup and script around the one string.
    std::string padding =
        "<div class=\"gt-cc\"><style>.gt-cc{font-family:arial,sans-serif}</style>";
    while (padding.size() < 4096)
        padding += "<span class=\"gt-baf-word\" data-pos=\"n\">word</span>\n";
    return padding + "</div>";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: qb-page-server PORTFILE [IDLE_SECONDS [DELAY_MS]]\n";
        return 1;
    }
    const int idleSeconds = argc > 2 ? std::atoi(argv[2]) : 30;
    const std::chrono::milliseconds delay(argc > 3 ? std::atoi(argv[3]) : 0);
    const std::string head = "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>Translate"
                             "</title></head><body>" +
                             Padding() + "<script>var TRANSLATED_TEXT='";
    const std::string tail = "';var INPUT_TOOL_PATH='//www.example.org/inputtools';</script>"
                             "</body></html>\n";

    httplib::Server server;
    std::atomic<long long> lastRequest{std::chrono::steady_clock::now().time_since_epoch().count()};
    server.set_tcp_nodelay(true);
    // Held answers each take a worker for their delay: enough of them for every request a client
    // keeps on the wire at once.
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.Get("/translate_t", [&](const httplib::Request& request, httplib::Response& response) {
        lastRequest = std::chrono::steady_clock::now().time_since_epoch().count();
        if (delay.count() > 0)
            std::this_thread::sleep_for(delay);
        response.set_content(head + EscapeScriptString(request.get_param_value("text")) + tail,
                             "text/html; charset=UTF-8");
    });

    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::cerr << "qb-page-server: cannot listen on 127.0.0.1\n";
        return 1;
    }
    std::thread watchdog([&] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const auto idle = std::chrono::steady_clock::now().time_since_epoch() -
                              std::chrono::steady_clock::duration(lastRequest.load());
            if (idle > std::chrono::seconds(idleSeconds)) {
                server.stop();
                return;
            }
        }
    });
    {
        const std::string temporary = std::string(argv[1]) + ".tmp";
        std::ofstream(temporary) << port << '\n';
        std::rename(temporary.c_str(), argv[1]);
    }
    server.listen_after_bind();
    watchdog.join();
    return 0;
}
