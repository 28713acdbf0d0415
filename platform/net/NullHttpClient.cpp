/*
 * Queues requests and ends them as offline at the next Poll, without touching the network.
 */
#include "platform/net/NullHttpClient.h"

#include <algorithm>

#include "platform/net/HttpAddress.h"

namespace tt {

void NullHttpClient::Begin(State& request, const HttpOptions&) {
    waiting_.push_back(&request);
}

void NullHttpClient::Abort(State& request) {
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), &request), waiting_.end());
}

void NullHttpClient::Poll() {
    std::vector<State*> ending;
    // Emptying waiting_ first means the next Poll cannot revisit requests ended here, whose states
    // may be freed by then.
    ending.swap(waiting_);
    for (State* request : ending) {
        HttpResult result;
        result.kind = HttpResultKind::Offline;
        result.finalUrl = HttpAddress::WithoutUserInfo(request->url);
        result.error = "network off";
        Finish(*request, std::move(result));
    }
}

}  // namespace tt
