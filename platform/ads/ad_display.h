// What the ads service draws: filled banner views, the medium rectangle, the full-screen ad
// with its close button and countdown, and the consent form, on canvases of one object kept
// across scene loads ("AdsService"), above the game's own canvases. Main thread only; owned by
// the AdsService. The pictures are our own catalogue: texts and shapes in flat colours.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ads/ad_types.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"

namespace fb {
class Engine;
class GameObject;
}  // namespace fb

namespace fb::ads {

class AdsService;

struct ShownView {
    AdSize size;
    AdPosition position = AdPosition::Top;
    int creative = 0;
};

/// What should be on screen this frame.
struct DisplayState {
    std::optional<ShownView> banner, medium_rectangle;
    bool full_screen = false;
    Format full_screen_format = Format::Interstitial;
    int full_screen_creative = 0;
    double watch_left = 0;
    bool consent_form = false;
};

/// Name of the catalogue entry drawn for the n-th creative.
std::string creative_name(int n);
/// Top-left corner (pixels, top-left origin) of a w x h view at `position` on the screen.
void place_view(AdPosition position, int w, int h, int screen_w, int screen_h, int& x, int& y);

/// The buttons of the ads' own canvases: close, and the consent form's two choices.
class AdControls : public Component {
  public:
    void Close();
    void Consent();
    void DoNotConsent();
    static void describe(ClassBuilder<AdControls>& c);
};

/// Drives the service once a frame (whatever the time scale): raises due answers, redraws.
class AdsServiceClock : public Behaviour {
  public:
    AdsService* service = nullptr;
    void update() override;
};

/// Describes AdControls (and the widget classes the canvases use).
void register_ads_platform_classes();

class Display {
  public:
    Display(Engine& engine, AdsService& service);
    ~Display();
    void show(const DisplayState& s);
    /// The engine is ending: its objects are gone, draw nothing more.
    void forget();

  private:
    struct Parts;
    Engine& engine_;
    std::unique_ptr<Parts> parts_;
};

}  // namespace fb::ads
