#include <gtest/gtest.h>

#include <string>

#include "platform/net/HttpAddress.h"

namespace tt {
namespace {

TEST(HttpAddressTest, PolicyTable) {
    struct Case {
        std::string url;
        bool allowLoopback;
        bool ok;
        const char* reason;  // part of the refusal reason
    };
    const std::string longPath(HttpAddress::MAX_LENGTH - std::string("https://example.com/").size(),
                               'a');
    const Case cases[] = {
        {"https://example.com/privacy", false, true, ""},
        {"HTTPS://Example.COM/privacy", false, true, ""},
        {"https://127.0.0.1:8443/", false, true, ""},
        {"https://example.com/" + longPath, false, true, ""},
        {"https://example.com/" + longPath + "a", false, false, "longer than 2000"},
        {"http://example.com/", false, false, "plain http"},
        {"http://example.com/", true, false, "other than this machine"},
        {"http://127.0.0.1:8080/", false, false, "plain http"},
        {"http://127.0.0.1:8080/", true, true, ""},
        {"http://127.200.3.4/", true, true, ""},
        {"http://localhost:1/", true, true, ""},
        {"http://LocalHost/", true, true, ""},
        {"http://[::1]:8080/", true, true, ""},
        {"http://128.0.0.1/", true, false, "other than this machine"},
        {"http://10.0.0.1/", true, false, "other than this machine"},
        {"http://localhost.example.com/", true, false, "other than this machine"},
        {"http://127.0.0.1.example.com/", true, false, "other than this machine"},
        {"http://[::ffff:8.8.8.8]/", true, false, "other than this machine"},
        {"http://[::2]/", true, false, "other than this machine"},
        {"ftp://127.0.0.1/", true, false, "scheme"},
        {"file:///etc/passwd", true, false, ""},
        {"javascript:alert(1)", true, false, ""},
        {"data:text/html,<p>hi</p>", true, false, ""},
        {"https://user:secret@example.com/", false, false, "user info"},
        {"https://user@example.com/", false, false, "user info"},
        {"https://:secret@example.com/", false, false, "user info"},
        {"https://:443/privacy", false, false, ""},
        // Checked as curl reads them, so other spellings of 127.0.0.1 count as loopback.
        {"http://2130706433/", true, true, ""},
        {"http://0x7f.1/", true, true, ""},
        {"https://", false, false, ""},
        {"example.com/privacy", false, false, ""},
        {"", false, false, "empty"},
        {"https://exa mple.com/", false, false, ""},
        {"https://example.com:99999/", false, false, ""},
    };
    for (const Case& c : cases) {
        HttpAddress a = HttpAddress::Check(c.url, c.allowLoopback);
        std::string label =
            c.url.substr(0, 60) + (c.allowLoopback ? " (loopback http allowed)" : "");
        EXPECT_EQ(a.ok(), c.ok) << label << ": " << a.reason();
        if (!c.ok) {
            EXPECT_FALSE(a.reason().empty()) << label;
            EXPECT_NE(a.reason().find(c.reason), std::string::npos) << label << ": " << a.reason();
            EXPECT_EQ(a.reason().find("secret"), std::string::npos) << "a reason ends in logs";
        }
    }
}

TEST(HttpAddressTest, LoopbackHosts) {
    for (const char* host : {"localhost", "LOCALHOST", "127.0.0.1", "127.255.255.254", "[::1]",
                             "::1", "[0:0:0:0:0:0:0:1]"})
        EXPECT_TRUE(HttpAddress::IsLoopbackHost(host)) << host;
    for (const char* host : {"", "localhost.", "localhost.example", "126.255.255.255", "128.0.0.1",
                             "[::]", "::ffff:127.0.0.1", "example.com", "127.0.0.1.nip.io"})
        EXPECT_FALSE(HttpAddress::IsLoopbackHost(host)) << host;
}

TEST(HttpAddressTest, ForLogDropsUserInfoAndEscapes) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"https://user:secret@example.com/a@b?c@d", "https://example.com/a@b?c@d"},
        {"https://a@b:secret@example.com", "https://example.com"},
        {"user:secret@example.com/x", "example.com/x"},
        {"https://example.com/\n[error] forged", "https://example.com/\\n[error] forged"},
        {"https://example.com/@x", "https://example.com/@x"},
    };
    for (const Case& c : cases) EXPECT_EQ(HttpAddress::ForLog(c.in), c.out) << c.in;
    std::string huge = "https://example.com/" + std::string(10000, 'x');
    EXPECT_LE(HttpAddress::ForLog(huge).size(), HttpAddress::MAX_LENGTH);
}

}  // namespace
}  // namespace tt
