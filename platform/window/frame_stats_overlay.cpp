/*
 * Builds a small canvas with a dark backdrop and one line of text, and copies the frame statistics
 * into that line while it is shown. toggle flips the visibility and builds the objects on first
 * need; update rewrites the text at intervals. No pointer to the objects is kept between calls:
 * both look them up by name through the engine, so a scene that removes them leaves nothing
 * dangling here.
 */
#include "platform/window/frame_stats_overlay.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/frame/frame_stats.h"
#include "platform/ui/widgets.h"

namespace fb::window {

namespace {

constexpr int kRefreshFrames = 15;  // a line that changes every frame cannot be read

GameObject& make_overlay(Engine& engine) {
    auto root = engine.make_detached(FrameStatsOverlay::kObjectName);
    auto* canvas = root->add_component<ui::Canvas>();
    canvas->sortingOrder = 32000;  // above every scene canvas
    root->add_component<ui::CanvasScaler>()->uiScaleMode = ui::ScaleMode::ConstantPixelSize;
    root->add_component<ui::RectTransform>();

    auto backdrop = engine.make_detached("Backdrop");  // readable over a bright sky too
    auto* back_rect = backdrop->add_component<ui::RectTransform>();
    // Anchors and pivot at (0, 1) pin the box by its top left corner to that of the canvas,
    // whatever the window size.
    back_rect->anchorMin = {0, 1};
    back_rect->anchorMax = {0, 1};
    back_rect->pivot = {0, 1};
    back_rect->anchoredPosition = {0, 0};
    back_rect->sizeDelta = {360, 30};
    auto* shade = backdrop->add_component<ui::Image>();
    shade->color = {0, 0, 0, 0.55f};
    shade->raycastTarget = false;
    root->add_child(std::move(backdrop));

    auto line = engine.make_detached("Line");
    auto* rect = line->add_component<ui::RectTransform>();
    rect->anchorMin = {0, 1};
    rect->anchorMax = {0, 1};
    rect->pivot = {0, 1};
    rect->anchoredPosition = {8, -6};
    rect->sizeDelta = {520, 24};
    auto* text = line->add_component<ui::Text>();
    text->fontSize = 16;
    text->fontStyle = ui::FontStyle::Bold;
    text->color = {1.0f, 0.92f, 0.25f, 1.0f};
    root->add_child(std::move(line));

    // Taken before root is moved from, since root is empty afterwards while the object itself
    // lives on in the engine.
    GameObject& made = *root;
    std::vector<std::unique_ptr<GameObject>> roots;
    roots.push_back(std::move(root));
    engine.adopt(std::move(roots));
    engine.dont_destroy_on_load(made);
    return made;
}

}  // namespace

void FrameStatsOverlay::toggle(Engine& engine) {
    shown_ = !shown_;
    GameObject* overlay = engine.find(kObjectName);
    if (!overlay && shown_) overlay = &make_overlay(engine);
    if (overlay) overlay->set_active(shown_);
    // Starting at the full count makes the next update write the text at once instead of after 15
    // frames.
    frames_since_refresh_ = kRefreshFrames;
}

void FrameStatsOverlay::update(Engine& engine, const FrameStats& stats) {
    if (!shown_ || ++frames_since_refresh_ < kRefreshFrames) return;
    frames_since_refresh_ = 0;
    GameObject* line = engine.find(std::string(kObjectName) + "/Line");
    if (!line) {  // a scene took it away: make it again
        // The lookups go by name, so an overlay that lost only its line is destroyed before a new
        // one is made.
        if (GameObject* overlay = engine.find(kObjectName)) engine.destroy(*overlay);
        make_overlay(engine);
        line = engine.find(std::string(kObjectName) + "/Line");
        if (!line) return;
    }
    if (auto* text = line->get_component<ui::Text>()) text->text = stats.overlay_line();
}

}  // namespace fb::window
