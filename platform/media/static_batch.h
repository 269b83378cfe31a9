// StaticBatch: merges the meshes below its object into a few large meshes, one per texture,
// layer and square cell of the ground, so that thousands of static city pieces cost a handful
// of draws (each cell still culled on its own). A component put on the root of the scenery by
// the scene; the window layer draws its groups. Nothing here touches the GPU.
//
// The members are the MeshRenderers below the object when it starts. The batch follows each
// member's active and enabled state at once (the member tells it), and its colour, texture,
// offsets and own local pose within a few frames (it looks over a share of the members each
// frame, so a large city costs little), rebuilding the group the member is in; the members'
// parents (the scenery) must not move. Whatever lies under an object that may move (one with
// an animator or another component with per-frame steps, or a rigid body) is not a member;
// neither are renderers added later. Those, and transparent members, draw on their own. While
// the engine's frames are not drawn the batch does nothing at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/media/mesh_data.h"

namespace fb::media {

class MeshRenderer;

class StaticBatch : public Component {
  public:
    float cellSize = 100;  ///< metres; each cell of each texture and layer is one draw

    /// One merged mesh: world-space vertices with the members' colours baked into the tint and
    /// their texture scale and offset into the uvs.
    struct Group {
        std::string texture;
        int layer = 0;
        int cell_x = 0, cell_z = 0;
        MeshData mesh;               ///< bounds always; vertices unless released
        bool released = false;       ///< a renderer holds the vertices and they were let go
        std::uint64_t revision = 0;  ///< changes every time the mesh is rebuilt
        int members = 0;             ///< renderers drawn by this group now
    };
    const std::vector<Group>& groups() const { return groups_; }
    /// A group's merged mesh, made again from the members if it was released.
    const MeshData& mesh(int group);
    /// Lets go of a group's vertices once a renderer has them on the GPU: the merged city is
    /// megabytes that nothing reads again until the group changes (or another renderer, or one
    /// that dropped it, asks for mesh()). Bounds, members and revision stay.
    void release_mesh(int group);
    /// Renderers this batch draws now.
    int batched_count() const;
    /// Called by a member when it is shown or hidden.
    void member_switched() { switched_ = true; }
    /// Members whose look is compared each frame.
    static constexpr std::size_t kLooksPerFrame = 256;

    bool ticks() const override { return true; }
    void start() override;
    void on_enable() override;
    void late_update() override;
    void on_disable() override;
    void on_destroy() override;
    static void describe(ClassBuilder<StaticBatch>& c);

  private:
    struct Member {
        Weak<MeshRenderer> renderer;
        int group = -1;  ///< -1: not batchable (transparent, no mesh)
        bool drawn = false;
        Color color;
        Vec2 scale, offset;
        std::string texture;
        int layer = 0;
        bool opaque = true;
        Vec3 position, local_scale;
        Quat rotation;
    };
    void collect();
    /// Rebuilds every group from the members' current state.
    void rebuild_all();
    void rebuild_group(int group);
    /// Merges the members of a group into its mesh, without a new revision.
    void fill_group(int group);
    /// Takes the member's current look; false when what decides its group changed.
    bool refresh(Member& m, const MeshRenderer& r);
    /// Compares a member with what its group holds; notes a group to rebuild, or a regroup.
    void check(Member& m, std::vector<int>& dirty, bool& regroup);
    void release_members();

    std::vector<Member> members_;
    std::vector<Group> groups_;
    std::uint64_t next_revision_ = 1;
    std::size_t next_look_ = 0;  // where this frame's share of look comparisons starts
    bool collected_ = false;
    bool switched_ = false;
    std::vector<int> dirty_;  // kept across frames so a frame reuses its storage
};

}  // namespace fb::media
