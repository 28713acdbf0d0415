#pragma once
// The network switched off: every request ends at the next Poll() as Offline, "network off".
// The client of headless and screenshot runs, and the default until the app sets one.
#include <vector>

#include "platform/net/HttpClient.h"

namespace tt {

class NullHttpClient : public HttpClient {
public:
    ~NullHttpClient() override = default;
    void Poll() override;

protected:
    void Begin(State& request, const HttpOptions& options) override;
    void Abort(State& request) override;

private:
    std::vector<State*> waiting_;
};

}  // namespace tt
