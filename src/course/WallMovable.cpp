/*
 * Update picks one motion per frame, with `left` before `right` before vertical. Vertical walls
 * hand their turning points to the wait and hold routines, which steer Update through isDown,
 * isWaiting and canChange.
 */
#include "course/WallMovable.h"

#include "platform/engine/App.h"

namespace tarrow {

void WallMovable::Awake() {
  Vec3 p = transform().position();
  posRDown = posLDown = p.x;
  height = transform().localScale().y;
  // A wall of height 4 placed at y 5 with isDown false gets posYDown 1; placed at y 1 with isDown
  // true, it gets 1 as well.
  posYDown = isDown ? p.y : p.y - height;
}

void WallMovable::Update() {
  float step = speed * static_cast<float>(app().deltaTime());
  Transform& t = transform();
  auto x = [&] { return t.position().x; };
  if (left) {
    if (x() < posLDown + move && !chegou) {
      t.translate(Vec3(step, 0, 0));
      if (x() >= posLDown + move) chegou = true;
    }
    if (x() >= posLDown && chegou) {
      t.translate(Vec3(-step, 0, 0));
      if (x() <= posLDown) chegou = false;
    }
  } else if (right) {
    if (x() > posRDown - move && !chegou) {
      t.translate(Vec3(-step, 0, 0));
      if (x() <= posRDown - move) chegou = true;
    }
    if (x() <= posRDown && chegou) {
      t.translate(Vec3(step, 0, 0));
      if (x() >= posRDown) chegou = false;
    }
  } else if (isDown) {
    if (t.position().y < posYDown + height) t.translate(Vec3(0, step, 0));
    else if (!isWaiting) startRoutine(wait(kEndWait));
  } else if (canChange) {
    if (t.position().y > posYDown) t.translate(Vec3(0, -step, 0));
    else if (!isWaiting) startRoutine(wait(kEndWait));
  }
}

Routine WallMovable::wait(double t) {
  // Stops Update from starting another wait on each frame spent at the end.
  isWaiting = true;
  co_await seconds(t);
  isWaiting = false;
  isDown = !isDown;
  if (!isDown && isRandom && app().random().range(0, 2) == 1) startRoutine(hold(kFirstHold));
}

Routine WallMovable::hold(double t) {
  // Blocks the sinking branch of Update until a hold ends without starting another.
  canChange = false;
  co_await seconds(t);
  if (app().random().range(0, 2) == 1) startRoutine(hold(kNextHold));
  else canChange = true;
}

}  // namespace tarrow
