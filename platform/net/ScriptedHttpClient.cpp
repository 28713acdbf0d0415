/*
 * Answers requests without a network: Begin queues an outcome with a countdown, Poll counts it
 * down and hands due ones to Finish, and Abort takes a request out before that. An address that
 * fails the policy check is queued as Refused for the next Poll and leaves no entry in sent_. A
 * queued entry points at its request, so Abort has to remove it once the request is given up.
 */
#include "platform/net/ScriptedHttpClient.h"

#include <algorithm>
#include <cstdint>

#include "platform/net/HttpAddress.h"

namespace tt {

void ScriptedHttpClient::Script(std::string url, HttpResult result, int afterPolls) {
    // A count of 0 or less becomes 1, so the answer comes from a later Poll. Scripting an address
    // again replaces its answer.
    scripts_[std::move(url)] = {std::move(result), std::max(afterPolls, 1)};
}

void ScriptedHttpClient::Begin(State& request, const HttpOptions& options) {
    HttpAddress address = HttpAddress::Check(request.url, allowPlainHttpLoopback_);
    if (!address.ok()) {
        ++refused_;
        HttpResult refused;
        refused.kind = HttpResultKind::Refused;
        refused.finalUrl = HttpAddress::WithoutUserInfo(request.url);
        refused.error = "address refused: " + address.reason();
        running_.push_back({&request, SIZE_MAX, 1, std::move(refused)});
        return;
    }
    sent_.push_back({request.url, options, false, false});
    HttpResult result;
    int polls = 1;
    if (auto it = scripts_.find(request.url); it != scripts_.end()) {
        result = it->second.first;
        polls = it->second.second;
    } else {
        result.kind = HttpResultKind::Offline;
        result.error = "no scripted answer";
    }
    if (result.finalUrl.empty()) result.finalUrl = request.url;
    running_.push_back({&request, sent_.size() - 1, polls, std::move(result)});
}

void ScriptedHttpClient::Abort(State& request) {
    auto it = std::find_if(running_.begin(), running_.end(),
                           [&](const Running& r) { return r.request == &request; });
    if (it == running_.end()) return;
    if (it->sentIndex != SIZE_MAX) sent_[it->sentIndex].cancelled = true;
    running_.erase(it);
}

void ScriptedHttpClient::Poll() {
    // Due entries leave running_ before Finish runs, so a Begin it may lead to does not disturb
    // this loop.
    std::vector<Running> ending;
    for (auto it = running_.begin(); it != running_.end();) {
        if (--it->pollsLeft <= 0) {
            ending.push_back(std::move(*it));
            it = running_.erase(it);
        } else {
            ++it;
        }
    }
    for (Running& r : ending) {
        if (r.sentIndex != SIZE_MAX) sent_[r.sentIndex].ended = true;
        Finish(*r.request, std::move(r.result));
    }
}

}  // namespace tt
