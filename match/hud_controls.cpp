// The HUD's controls: the per-frame movement feed, the scene's buttons and the settings panel.
#include <cmath>

#include "heroes/character.h"
#include "heroes/character_movement.h"
#include "heroes/hero_controller.h"
#include "match/arena_manager.h"
#include "match/hud.h"
#include "platform/audio.h"
#include "platform/input.h"

namespace skirmish {

// weaponIcons may be left out of the scene, but if given it must name exactly two images. The copy
// loop is bounded by both sizes, so a wrong count reported through fail() still cannot index past
// either list. musicStatusTexts is indexed by curr: entry 0 is the text for off, entry 1 for on.
void Hud::configureControls(ConfigReader& config) {
  config.component("moveJoystick", moveJoystick);
  config.component("roateCharacter", roateCharacter);
  config.object("roateTPS", roateTPS);
  std::vector<Ref<ui::Image>> icons;
  config.components("weaponIcons", icons);
  if (!icons.empty() && icons.size() != weaponIcons.size()) config.fail("weaponIcons", "needs the two weapon buttons");
  for (std::size_t i = 0; i < icons.size() && i < weaponIcons.size(); ++i) weaponIcons[i] = icons[i];
  config.object("settingPanel", settingPanel);
  config.component("settingSlider", settingSlider);
  config.component("dragSlider", dragSlider);
  config.component("musicStatus", musicStatus);
  config.get("musicStatusTexts", musicStatusTexts);
  if (musicStatusTexts.size() != 2) config.fail("musicStatusTexts", "needs the texts for off and on");
}

void Hud::startControls() {
  if (ui::DragArea* area = roateCharacter.get()) {
    // The listener looks the movement component up again on each drag, so a replaced hero is
    // picked up without registering anew, and a drag with no living hero does nothing.
    area->onDrag.addListener([this](Vec2 delta) { lookWithDrag(delta); });
  }
}

void Hud::lookWithDrag(Vec2 delta) {
  if (CharacterMovement* movement = heroMovement()) movement->Look(delta);
}

// --- the local hero

Character* Hud::livingHero() const {
  // Null both for a missing hero and for a dead one. Controls that go through heroMovement() or
  // heroControl() therefore ignore input while the hero is dead.
  Character* hero = character.get();
  return hero != nullptr && !hero->death ? hero : nullptr;
}

CharacterMovement* Hud::heroMovement() const {
  Character* hero = livingHero();
  return hero != nullptr ? hero->gameObject().getComponent<CharacterMovement>() : nullptr;
}

HeroController* Hud::heroControl() const {
  Character* hero = livingHero();
  return hero != nullptr ? hero->characterController.get() : nullptr;
}

// True only between the start and the end of the match; without an arena it is false.
bool Hud::battleRunning() const {
  const ArenaManager* arena = ArenaManager::instan(world());
  return arena != nullptr && arena->startedGame && !arena->endGame;
}

void Hud::update() {
  CharacterMovement* movement = heroMovement();
  if (movement == nullptr) return;
  const InputState& input = world().input();
  if (!input.isMobile()) {
    // Desktop input goes to the movement component whole, so the joystick below is read on mobile
    // only.
    movement->DriveFromInput(input);
    return;
  }
  const ui::Joystick* stick = moveJoystick.get();
  // A missing joystick counts as one at rest: Move still runs each frame, with a zero vector. The
  // stick's y becomes z on the ground plane, so (0.5, 1) moves by (0.5, 0, 1).
  const Vec2 v = stick != nullptr ? stick->vector() : Vec2(0.0f);
  movement->Move(Vec3(v.x, 0.0f, v.y));
}

// --- buttons

bool Hud::invokeMethod(std::string_view method) {
  using Action = void (Hud::*)();
  // The names are matched exactly, odd spellings included, so a changed string here no longer
  // answers a button that sends the old one.
  static constexpr std::pair<std::string_view, Action> kButtons[] = {
      {"Jump", &Hud::Jump},
      {"ButtonFireDown", &Hud::ButtonFireDown},
      {"ButtonFireUp", &Hud::ButtonFireUp},
      {"CancelTPS", &Hud::CancelTPS},
      {"_Roll", &Hud::_Roll},
      {"SwitchSecurityCam", &Hud::SwitchSecurityCam},
      {"SwitchFSMode", &Hud::SwitchFSMode},
      {"SwitchWepon0", &Hud::SwitchWepon0},
      {"SwitchWepon1", &Hud::SwitchWepon1},
      {"Scope", &Hud::Scope},
      {"_OpenSetting", &Hud::_OpenSetting},
      {"_CancelSetting", &Hud::_CancelSetting},
      {"_SetGraphic", &Hud::_SetGraphic},
      {"SwichMusicState", &Hud::SwichMusicState},
      {"_OpenDancePanel", &Hud::_OpenDancePanel},
      {"_HideBoard", &Hud::_HideBoard},
      {"WatchAdsDonate", &Hud::WatchAdsDonate},
  };
  for (const auto& [name, action] : kButtons) {
    if (name == method) {
      (this->*action)();
      // True means the name is known, not that anything happened: a Jump with a dead hero also
      // returns true.
      return true;
    }
  }
  return false;
}

void Hud::Jump() {
  if (CharacterMovement* movement = heroMovement()) movement->Jump();
}

void Hud::ButtonFireDown() {
  if (HeroController* control = heroControl()) control->UITouchFireDown();
}

// Also for a dead hero: a release must always end the firing loop a press started.
void Hud::ButtonFireUp() {
  // Reads character directly because heroControl() would return null once the hero has died.
  const Character* hero = character.get();
  if (HeroController* control = hero != nullptr ? hero->characterController.get() : nullptr) control->UITouchFireUp();
}

void Hud::CancelTPS() {
  // Calls SwitchFPS whatever the current mode is, where SwitchFSMode looks at FPSMode first.
  if (HeroController* control = heroControl()) control->SwitchFPS();
}

void Hud::_Roll() {
  if (!battleRunning()) return;
  if (HeroController* control = heroControl()) control->Ultimate();
}

void Hud::SwitchSecurityCam() {
  // Without any hero object the button does nothing. A living hero toggles its own view; a dead
  // one that still exists hands the button to the arena's SwitchCam.
  if (!battleRunning() || character.get() == nullptr) return;
  if (livingHero() != nullptr) {
    SwitchFSMode();
  } else if (ArenaManager* arena = ArenaManager::instan(world())) {
    arena->SwitchCam();
  }
}

void Hud::SwitchFSMode() {
  HeroController* control = heroControl();
  if (control == nullptr) return;
  // A non-null control came from a living hero, so character can be dereferenced here without
  // another check.
  if (character->FPSMode)
    control->SwitchTPS();
  else
    control->SwitchFPS();
}

void Hud::SwitchWepon0() { switchWeapon(0); }
void Hud::SwitchWepon1() { switchWeapon(1); }

// Works only while the battle runs and the hero lives; the index is passed on to the controller
// unchecked here.
void Hud::switchWeapon(int index) {
  if (!battleRunning()) return;
  if (HeroController* control = heroControl()) control->SwitchWeapon(index);
}

// A hero with fewer than two icons shows only the buttons it has icons for.
void Hud::showWeaponIcons(const HeroController* control) {
  // A null control counts as zero icons, which hides the buttons and their shared parent.
  const std::size_t count = control != nullptr ? control->weaponIcons.size() : 0;
  const ui::Image* first = weaponIcons[0].get();
  if (Transform* area = first != nullptr ? first->transform().parent() : nullptr) {
    area->gameObject().setActive(count > 0);
  }
  for (std::size_t i = 0; i < weaponIcons.size(); ++i) {
    ui::Image* icon = weaponIcons[i].get();
    if (icon == nullptr) continue;
    icon->gameObject().setActive(i < count);
    // Must come before the sprite is read: past count there is no icon, and control itself may be
    // null.
    if (i >= count) continue;
    icon->setSprite(control->weaponIcons[i]);
    // Follows setSprite because the native size is that of the sprite now shown.
    icon->setNativeSize();
  }
}

// --- settings

int Hud::storedMusic() const { return world().prefs().getInt(kMusicKey, 1) == 0 ? 0 : 1; }

int Hud::storedGraphic() const {
  const int stored = world().prefs().getInt(kGraphicKey, 0);
  const ui::Slider* slider = settingSlider.get();
  if (slider == nullptr) return stored;
  // Rounds the slider's ends inwards to whole levels: a range of 0.5 to 3.2 allows 1 to 3, so a
  // stored 7 gives 3. A range holding no whole number, such as 1.2 to 1.8, would give low 2 and
  // high 1; the max() keeps the bounds in the order std::clamp requires.
  const auto low = static_cast<int>(std::ceil(slider->minValue()));
  const auto high = static_cast<int>(std::floor(slider->maxValue()));
  return std::clamp(stored, low, std::max(low, high));
}

float Hud::storedDrag() const {
  float stored = world().prefs().getFloat(kDragKey, kDefaultDrag);
  // A NaN would pass through a clamp unchanged, so non-finite values are replaced before it.
  if (!std::isfinite(stored)) stored = kDefaultDrag;
  const ui::Slider* slider = dragSlider.get();
  return slider != nullptr ? clampf(stored, slider->minValue(), slider->maxValue()) : stored;
}

void Hud::showMusicText() {
  // The cast turns a negative curr into a huge index, so this one comparison rejects both ends of
  // the range.
  if (ui::Text* t = musicStatus.get(); t != nullptr && static_cast<std::size_t>(curr) < musicStatusTexts.size()) {
    t->setText(musicStatusTexts[static_cast<std::size_t>(curr)]);
  }
}

void Hud::_OpenSetting() {
  GameObject* panel = settingPanel.get();
  if (panel == nullptr) return;
  // The same button closes an open panel, and closing this way saves nothing.
  if (panel->activeSelf()) {
    panel->setActive(false);
    return;
  }
  panel->setActive(true);
  if (ui::Slider* s = settingSlider.get()) s->setValueWithoutNotify(static_cast<float>(storedGraphic()));
  if (ui::Slider* s = dragSlider.get()) s->setValueWithoutNotify(storedDrag());
  // Reloaded, so a switch flipped and then cancelled is not saved with a later change.
  curr = storedMusic();
  showMusicText();
}

void Hud::_CancelSetting() {
  if (GameObject* panel = settingPanel.get()) panel->setActive(false);
}

// Changes only curr and the text. The stored setting and the playing music change when _SetGraphic
// runs.
void Hud::SwichMusicState() {
  curr = curr == 0 ? 1 : 0;
  showMusicText();
}

void Hud::_SetGraphic() {
  Prefs& prefs = world().prefs();
  // Each slider is saved only if the scene has it; otherwise its stored value stays. The level is
  // rounded to the nearest whole number, so 1.6 is saved as 2.
  if (const ui::Slider* s = settingSlider.get()) prefs.setInt(kGraphicKey, static_cast<int>(std::lround(s->value())));
  if (const ui::Slider* s = dragSlider.get()) prefs.setFloat(kDragKey, s->value());
  // Reads the value back through storedDrag() so that the speed applied is finite and within the
  // slider's range, just as the panel will show it.
  rotateSpeed = storedDrag();
  // Uses character rather than heroMovement(), so a dead hero gets the new speed too.
  if (Character* hero = character.get()) {
    if (auto* movement = hero->gameObject().getComponent<CharacterMovement>()) movement->rotationSpeed = rotateSpeed;
  }
  world().setQualityLevel(storedGraphic());
  prefs.setInt(kMusicKey, curr);
  offMusic = curr == 0;
  const ArenaManager* arena = ArenaManager::instan(world());
  if (AudioSource* music = arena != nullptr ? arena->audioSource.get() : nullptr) {
    if (offMusic)
      music->stop();
    else if (!music->isPlaying())
      music->play();
  }
  _CancelSetting();
}

void Hud::_OpenDancePanel() {
  if (GameObject* panel = dancePanel.get()) panel->setActive(!panel->activeSelf());
}

}  // namespace skirmish
