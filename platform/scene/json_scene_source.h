// Scenes from the JSON files of assets/scenes: the build order from build.json and each scene's
// objects, components and fields (see docs/scene-files.md). The app creates one and hands it to
// the Engine (Engine::set_scene_source), which owns it from then on.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace fb {

class JsonSceneSource : public SceneSource {
  public:
    /// Reads `assets_dir`/scenes/build.json at once; a missing or bad build list leaves the build
    /// empty and is reported by build_list_error().
    explicit JsonSceneSource(std::filesystem::path assets_dir);

    /// Build index from build.json, or -1 (also for a scene file that exists outside the build).
    int index_of(std::string_view name) const override;
    /// Scene name at a build index, or "".
    std::string name_at(int index) const override;
    /// In the build, or a plain scene name whose file assets/scenes/<name>.json exists.
    bool has_scene(std::string_view name) const override;
    /// Builds every object of the scene file detached, ready for the engine to adopt. On any
    /// fault returns nullopt, drops what was made, and sets `error` to
    /// "<file>: <object path>: <what>" (one line per fault, the first being the first found).
    std::optional<PreparedScene> build(Engine& engine, std::string_view name,
                                       std::string& error) override;

    /// Why build.json could not be used ("" when it was read well).
    const std::string& build_list_error() const { return build_list_error_; }
    const std::vector<std::string>& build_list() const { return build_; }
    /// The file a scene name reads: assets/scenes/<name>.json.
    std::filesystem::path scene_file(std::string_view name) const;
    /// A name that stays a plain file name inside assets/scenes (no separators, no "..").
    static bool is_plain_scene_name(std::string_view name);
    /// Whether parsed scene and template files stay in memory for later loads (the default):
    /// a level then loads in a third of the time, for a few megabytes held.
    void keep_parsed_files(bool keep) { keep_parsed_ = keep; }

  private:
    std::filesystem::path scenes_dir_;
    bool keep_parsed_ = true;
    std::vector<std::string> build_;
    std::string build_list_error_;
};

}  // namespace fb
