#pragma once
// The race manager of a track scene: the start sequence (cover panel, intro orbit, countdown,
// release), the point window and points, the live rank, the end of the race and the prize count.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Sprite.h"

namespace dg {
class GameObject;
class PanelGroup;
class Text;
class Transform;
class VirtualCamera;
struct OrbitalFollow;
}  // namespace dg
class BotSO;

class GameManager : public dg::Component {
 public:
  /// The race manager of the loaded track scene.
  static inline dg::Ref<GameManager> instance;

  /// Switched on at the start signal and off at the end. Entry 0 is the player's
  /// RaceCarController; the bot brains of the scene are appended when the manager is created.
  std::vector<dg::Ref<dg::Component>> scriptsToEnable;
  /// The race panels: faded in at the start signal, out at the end.
  std::vector<dg::Ref<dg::PanelGroup>> canvases;
  /// The intro rig that orbits the player's car before the countdown.
  dg::Ref<dg::VirtualCamera> virtualCamera;
  /// The intro rig's orbital body, looked up on the first frame (owned by the rig).
  dg::OrbitalFollow* orbital = nullptr;
  dg::Ref<dg::Text> CountDownText;
  dg::Ref<dg::Text> Rank;
  dg::Ref<dg::Text> LastRankText;
  dg::Ref<dg::Text> PointText;
  dg::Ref<dg::Text> PrizeMoneyText;
  dg::Ref<dg::PanelGroup> CountDownCanvasGroup;
  dg::Ref<dg::PanelGroup> GameOverCanvasGroup;
  dg::Ref<dg::PanelGroup> RetunHomeCanvasGroup;
  /// "Tap to skip" under the prize: shown while the prize counts (optional).
  dg::Ref<dg::GameObject> SkipHint;
  /// Seconds of the intro orbit.
  float turnSeconds = 0.0f;
  /// The number the countdown starts from.
  int countDown = 0;
  /// The two opponents the live rank compares against (records outlive the scene).
  BotSO* Bot1 = nullptr;
  BotSO* Bot2 = nullptr;
  /// The cover panel shown at load, faded out on the first frame.
  dg::Ref<dg::PanelGroup> baslangicCanvasGroup;
  /// Entry k: the point a car with k passed checkpoints heads for next (rank tie-breaks).
  std::vector<dg::Ref<dg::Transform>> paceTransforms;
  /// Seconds left in the point window; points grow while it is above 0.
  static inline float pointTimer = 0.0f;
  /// The race's points.
  int Point = 0;
  /// Growing piles of money, one more every 500 counted.
  std::vector<dg::Sprite> ParaSprites;
  /// Badge per finishing rank (index rank - 1) and per difficulty (index = difficulty).
  std::vector<dg::Ref<dg::GameObject>> FinalRankMultipliers;
  std::vector<dg::Ref<dg::GameObject>> FinalZorlukMultipliers;
  /// True once the race has ended.
  static inline bool RaceFinished = false;
  /// A time trial (Assets/TimeTrial.h): no bots, no rank, the points paid x 1 x 1.
  bool timeTrial = false;
  /// The intro rig's follow offset as authored.
  dg::Vec3 ilk{0.0f};
  /// Last computed rank of the player (1 leads); 0 until the first computation.
  int currentRank = 0;
  dg::TweenHandle rankTween;
  /// Prize count: money-pile step shown and coin ticks played.
  int currentSayac = 0;
  int currenParaSayac = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  /// The point window runs on the physics' steps: its 0.1 s ticks pay the multiplier, and it
  /// closes after its seconds of steps.
  void FixedUpdate() override;

  dg::Routine ValueChanger(float turnSeconds);
  dg::Routine CountDown(int seconds);
  void ActivateScripts();
  dg::Routine RankUpdater();
  void UpdateRank();
  void GameOver();
  dg::Routine ParaSayici(float time);
  /// A tap on the result screen while the prize counts: the count jumps to the whole prize
  /// (already credited when the count began) and the way back is shown at once.
  void SkipPrizeCount();

  /// Physics steps since the point window's last tick (counted from the start signal).
  int pointSteps = 0;

  /// Money after crediting a prize: never wraps, saturates at the int range.
  static int addMoney(int stored, int64_t prize);
  /// points x (difficulty + 1) x (4 - rank), saturated to the int range.
  static int prizeFor(int points, int zorluk, int rank);
  /// "You are {0}."
  static void formatRank(char* out, size_t cap, int rank);

  /// True once GameOver has run for this race (a second call changes nothing).
  bool gameOverDone() const { return gameOverDone_; }
  /// True while the prize count runs.
  bool countingPrize() const { return counting_; }
  /// What GameOver credited to "Money".
  int creditedPrize() const { return creditedPrize_; }
  /// The sum GameOver paid: points x difficulty factor x rank factor = prize (before "Money"
  /// caps it). All 0 until the race ends.
  struct Payout {
    int points = 0;
    int difficultyFactor = 0;  ///< difficulty + 1: 1..3
    int rankFactor = 0;        ///< 4 - rank: 3..1
    int prize = 0;
  };
  const Payout& payout() const { return payout_; }

 private:
  bool gameOverDone_ = false;
  bool counting_ = false;
  bool skipCount_ = false;
  int creditedPrize_ = 0;
  Payout payout_;
};
