/*
 * Binds each obstacle's type name to a reader that copies named fields from a course file into a
 * new component. The strings are the file's vocabulary, so renaming one breaks the courses that
 * use it, while a C++ member can be renamed freely. Members that are run-time state or are looked
 * up by the component itself have no entry here.
 */
#include "course/ObstacleTypes.h"

#include "course/AddTorqueRigidbody.h"
#include "course/Bounce.h"
#include "course/FallPlat.h"
#include "course/MovableObs.h"
#include "course/MoveObjectNetwork.h"
#include "course/Pendulum.h"
#include "course/Rotator.h"
#include "course/WallMovable.h"
#include "course/battleRoyale.h"
#include "course/desactive_enterTrigger.h"
#include "course/destroyCollider.h"
#include "course/destroyInTime.h"
#include "course/mod_glassroom.h"
#include "course/moveLava.h"
#include "match/AsteroidsGameManager.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneFile.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"

namespace tarrow {

void registerObstacleComponentTypes(ComponentTypes& types) {
  types.add<MoveObjectNetwork>("MoveObjectNetwork", [](FieldReader& r, MoveObjectNetwork& c) {
    r("id", c.id);
    // escada picks which call returns the object, and id is the index sent with it, so the two
    // must agree with the manager's pool.
    r("escada", c.escada);
    r("gameMng", c.gameMng);
    r("m_Speed", c.m_Speed);
    r("camadas", c.camadas);
  });
  // pv has no entry because Awake takes it from the same object; mesh falls back the same way when
  // the file leaves it unset.
  types.add<destroyCollider>("destroyCollider", [](FieldReader& r, destroyCollider& c) {
    r("particle", c.particle);
    r("particle2", c.particle2);
    r("destroy", c.destroy);
    r("mesh", c.mesh);
    r("CurrentBox", c.CurrentBox);
  });
  types.add<desactive_enterTrigger>("desactive_enterTrigger", [](FieldReader& r, desactive_enterTrigger& c) {
    r("desactive", c.desactive);
    r("sound_glassImpact", c.sound_glassImpact);
    r("shatterEffect", c.shatterEffect);
  });
  // The pattern is not read from the file, since it is drawn by the master or received.
  types.add<mod_glassroom>("mod_glassroom", [](FieldReader& r, mod_glassroom& c) { r("group_glass", c.group_glass); });
  types.add<battleRoyale>("battleRoyale", [](FieldReader& r, battleRoyale& c) {
    r("countadortxt", c.countadortxt);
    r("countdown", c.countdown);
    r("mat_effect", c.mat_effect);
    r("basePlataform", c.basePlataform);
  });
  types.add<moveLava>("moveLava", [](FieldReader& r, moveLava& c) {
    // heightAt divides by clockScale, so a course must not set it to 0.
    r("clockScale", c.clockScale);
    r("speedUp", c.speedUp);
    r("startHeight", c.startHeight);
    r("top", c.top);
    r("x", c.x);
    r("z", c.z);
  });
  types.add<Bounce>("Bounce", [](FieldReader& r, Bounce& c) {
    r("force", c.force);
    r("stunTime", c.stunTime);
    r("player", c.player);
    r("hit", c.hit);
  });
  types.add<Pendulum>("Pendulum", [](FieldReader& r, Pendulum& c) {
    r("speed", c.speed);
    // limit is the swing to each side: 75 gives an arc of 150 degrees.
    r("limit", c.limit);
    r("randomStart", c.randomStart);
    r("x", c.x);
    r("y", c.y);
    r("z", c.z);
  });
  // A speed of 3 turns 3 / 0.01 = 300 degrees per second.
  types.add<Rotator>("Rotator", [](FieldReader& r, Rotator& c) { r("speed", c.speed); });
  types.add<AddTorqueRigidbody>("AddTorqueRigidbody", [](FieldReader& r, AddTorqueRigidbody& c) {
    r("torque", c.torque);
    r("maxAngularVelocity", c.maxAngularVelocity);
  });
  types.add<WallMovable>("WallMovable", [](FieldReader& r, WallMovable& c) {
    r("isDown", c.isDown);
    r("isRandom", c.isRandom);
    r("speed", c.speed);
    r("left", c.left);
    r("right", c.right);
    r("move", c.move);
  });
  types.add<MovableObs>("MovableObs", [](FieldReader& r, MovableObs& c) {
    r("distance", c.distance);
    r("horizontal", c.horizontal);
    r("speed", c.speed);
    // Awake applies offset after storing the start position, so it shifts the first position but
    // not the two ends of the path.
    r("offset", c.offset);
  });
  types.add<FallPlat>("FallPlat", [](FieldReader& r, FallPlat& c) { r("fallTime", c.fallTime); });
  types.add<destroyInTime>("destroyInTime", [](FieldReader& r, destroyInTime& c) { r("time", c.time); });
}

}  // namespace tarrow
