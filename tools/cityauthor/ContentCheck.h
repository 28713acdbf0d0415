#pragma once
// `check`: the committed city content is exactly what the descriptions build, and every stage,
// expanded day and night the way the game loads it, keeps the content rules: nothing falls at
// set-up, buildings stand apart inside their survivable sphere, targets and cores can be hit,
// the UFO's volume touches nothing and the deletion volume catches what flies past.
#include <string>
#include <vector>

#include "tools/cityauthor/AuthorDescriptions.h"

namespace tt {

class ContentCheck {
public:
    /// `assetsDir` holds authoring/, Resources/ and ProjectSettings.json.
    explicit ContentCheck(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}

    /// Every problem found, one line each; empty when the content passes.
    std::vector<std::string> Run();
    /// The rules alone, on stages already registered with Resources.
    std::vector<std::string> CheckStage(const StageDescription& stage, const AuthorDescriptions& all);

    /// One line per stage: type, buildings, blocks and target candidates.
    const std::vector<std::string>& summary() const { return summary_; }

private:
    void CompareWithCommitted(const std::string& builtDir, const std::vector<std::string>& files,
                              std::vector<std::string>& errors) const;

    std::string assetsDir_;
    std::vector<std::string> summary_;
};

}  // namespace tt
