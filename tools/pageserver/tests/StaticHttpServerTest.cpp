/*
 * Drives a real StaticHttpServer over loopback sockets with a small blocking client that opens one
 * connection for each GET. The test asks for a page, for a missing file and for four targets that
 * lead out of the served folder. The file with the text "outside" lies beside that folder, so a
 * reply holding this text proves an escape.
 */
#include "tools/pageserver/StaticHttpServer.h"
#include "platform/foundation/tests/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string get(int port, const std::string& target) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return "";
    }
    std::string request = "GET " + target + " HTTP/1.0\r\nHost: x\r\n\r\n";
    ::send(fd, request.data(), request.size(), 0);
    // No length is parsed: the reply ends when the server closes the connection, and a server that
    // kept it open would leave this loop waiting.
    std::string reply;
    char buffer[1024];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        reply.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return reply;
}

} // namespace

TEST(StaticHttpServer, ServesFilesOfItsFolderOnly) {
    platform::test::TempDir dir;
    std::filesystem::create_directories(dir / "site");
    std::ofstream(dir / "site" / "index.html") << "<p>till</p>";
    std::ofstream(dir / "secret.txt") << "outside";
    tools::StaticHttpServer server(dir / "site");
    auto port = server.start("127.0.0.1");
    ASSERT_TRUE(port.ok());

    // The query must play no part in finding the file, and a bare "/" must give index.html.
    std::string page = get(*port, "/?mobile=iOsV4");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the reply begins with this text.
    EXPECT_EQ(page.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << page;
    EXPECT_NE(page.find("Content-Type: text/html"), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 11), "<p>till</p>");

    EXPECT_EQ(get(*port, "/missing.html").rfind("HTTP/1.0 404", 0), 0u);
    // The absolute path is here because joining one to a std::filesystem::path replaces the root.
    // In the last target "a/.." returns to the folder and the second ".." leaves it.
    const std::string escapes[] = {"/../secret.txt",
                                   std::string("/").append((dir / "secret.txt").string()),
                                   "/%2e%2e/secret.txt", "/a/../../secret.txt"};
    for (const auto& escape : escapes) {
        std::string reply = get(*port, escape);
        EXPECT_EQ(reply.find("outside"), std::string::npos) << escape;
        EXPECT_EQ(reply.rfind("HTTP/1.0 200", 0), std::string::npos) << escape;
    }
}
