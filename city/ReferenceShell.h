#pragma once
// The shell the city is tuned, tested and measured against until the upgrade lists exist:
// kept in one place so the shells and the buildings can be retuned together.
namespace tt {

struct ReferenceShell {
    static constexpr float RADIUS = 0.3f;
    static constexpr float MASS = 1.0f;
    static constexpr float SPEED = 50.0f;
    /// Explosion power per unit of mass, and the blast radius.
    static constexpr float POWER = 800.0f;
    static constexpr float BLAST_RADIUS = 2.5f;
};

}  // namespace tt
