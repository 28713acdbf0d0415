#pragma once
// The real client: one curl multi handle driven by Poll(), redirects followed here so each hop
// goes through the address policy, certificates always verified.
#include <map>
#include <memory>
#include <string>

#include "platform/net/HttpClient.h"

namespace tt {

class CurlHttpClient : public HttpClient {
public:
    struct Config {
        /// Plain http to this machine (localhost, 127.0.0.0/8, ::1); for tests only.
        bool allowPlainHttpLoopback = false;
    };

    /// Process setup, once at start (the app and the test main; later calls do nothing):
    /// curl_global_init, SIGPIPE ignored, an error line when libcurl resolves names
    /// synchronously (a lookup would then block a frame). False when curl cannot start.
    static bool GlobalInit();

    CurlHttpClient();
    explicit CurlHttpClient(Config config);
    ~CurlHttpClient() override;

    void Poll() override;

protected:
    void Begin(State& request, const HttpOptions& options) override;
    void Abort(State& request) override;

private:
    struct Transfer;

    void StartHop(Transfer& t, const std::string& url, bool plainHttp);
    void HopDone(Transfer& t, int code);
    void End(Transfer& t, HttpResult result);
    void Release(Transfer& t);

    Config config_;
    void* multi_ = nullptr;  // CURLM, kept out of this header
    std::map<uint64_t, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace tt
