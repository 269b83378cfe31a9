// MinimapDisplay: the minimap on the driving screen. It shows the picture of the minimap camera
// mounted on the bus (a camera drawing into a render target that this widget's RawImage shows
// in its rectangle), north-up or turning with the bus, with the current MinimapRoute drawn on it
// as a ribbon and the bus as an arrow. The ribbon and the arrow sit on the minimap layer, so
// only minimap cameras see them. A component of a user-interface object, created by the scene;
// it makes the ribbon and the arrow as its own children and they go with it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/media/camera.h"

namespace fb::media {
class LineRibbon;
class MeshRenderer;
}  // namespace fb::media
namespace fb::ui {
class RawImage;
}

namespace fb::minimap {

class MinimapDisplay : public Behaviour {
  public:
    /// The minimap camera; it follows the object it is mounted on (its parent), or `target`.
    Ref<media::Camera> minimapCamera;
    Ref<GameObject> target;  ///< what the map centres on; empty: the camera's parent
    bool northUp = true;     ///< false: the bus always points up and the map turns
    float viewSize = 70;     ///< metres from the centre of the map to its top edge
    float viewHeight = 80;   ///< metres above the bus the camera looks down from
    int textureSize = 256;   ///< pixels across the picture (about its size on the screen)
    float routeWidth = 5;
    Color routeColor{0.1f, 0.6f, 1.0f, 1};
    float markerSize = 12;
    Color markerColor{1.0f, 0.85f, 0.1f, 1};

    /// Shows `camera`'s picture (the camera mounted on the chosen bus).
    void show_camera(media::Camera* camera);
    /// Turns between north-up and heading-up (a button on the map).
    void SwitchOrientation() { northUp = !northUp; }

    /// The render target the camera draws into and the RawImage shows.
    const std::string& texture_name() const { return texture_; }
    /// The route ribbon and the bus marker this display made (nullptr before its first frame).
    media::LineRibbon* route_ribbon() const { return ribbon_.get(); }
    GameObject* marker() const { return marker_.get(); }

    void awake() override;
    void late_update() override;
    void on_enable() override;
    void on_disable() override;
    static void describe(ClassBuilder<MinimapDisplay>& c);

  private:
    void make_parts();
    void aim_camera(media::Camera& camera, const GameObject& followed);
    void place_marker(const GameObject& followed);
    void update_route(const GameObject* followed);
    GameObject* followed() const;

    std::string texture_;
    Weak<ui::RawImage> image_;
    Weak<media::LineRibbon> ribbon_;
    Weak<GameObject> marker_;
    bool reported_ = false;
};

}  // namespace fb::minimap
