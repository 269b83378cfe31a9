// Where reward payouts of the gameplay scene go: the level manager publishes itself here when
// its object is created (`publish_level_rewards(*this, *this)` in its creation step). Until one
// is published, or once its object is gone, those rewards are not paid.
#pragma once

#include "platform/core/component.h"

namespace fb {

class LevelRewards {
  public:
    virtual ~LevelRewards() = default;
    virtual void DoubleReward() = 0;  ///< "DoubleRwrd"
    virtual void skip() = 0;          ///< "SkipLevel"
    virtual void SkipL1Reward() = 0;  ///< "SkipLevelCutScene"
};

/// Publishes `rewards`, which lives as long as the component `owner`.
void publish_level_rewards(Component& owner, LevelRewards& rewards);
/// The published target while its owner lives, else nullptr.
LevelRewards* level_rewards();

}  // namespace fb
