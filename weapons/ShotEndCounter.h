#pragma once
// The end of a shot made of several shells. The launcher may be gone while its shells still
// fly, so the count and the end action live here, owned by the shells' end handlers.
#include <functional>
#include <memory>

namespace tt {

class ShotEndCounter : public std::enable_shared_from_this<ShotEndCounter> {
public:
    /// `shells` still to end; `endAction` runs once, when the count reaches 0.
    static std::shared_ptr<ShotEndCounter> Make(int shells, std::function<void()> endAction);

    /// The end handler to give each shell: one fewer flying, and the end action at the last.
    std::function<void()> Handler();
    void ShellEnded();
    int remaining() const { return remaining_; }

private:
    ShotEndCounter(int shells, std::function<void()> endAction)
        : remaining_(shells), endAction_(std::move(endAction)) {}

    int remaining_;
    std::function<void()> endAction_;
};

}  // namespace tt
