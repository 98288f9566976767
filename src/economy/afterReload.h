#pragma once
// The purchase pattern: every action that spends or grants against the account first reloads
// the profile from the backend and acts only when the reload worked (a failure is logged).
#include <string>
#include <utility>

#include "platform/engine/App.h"
#include "platform/engine/Component.h"
#include "profile/teste.h"

namespace tarrow {

/// Runs action(owner) after a successful reload through `backend`, while the owner lives.
template <class T, class Action>
void afterReload(T& owner, teste* backend, std::string whatIsSkipped, Action action) {
  if (!backend) return;
  Ref<T> self(&owner);
  backend->getDateUserReturn([self, what = std::move(whatIsSkipped), action = std::move(action)](bool ok) mutable {
    T* me = self.get();
    if (!me) return;
    if (!ok) {
      me->app().log().warningf("profile reload failed; {}", what);
      return;
    }
    action(*me);
  });
}

}  // namespace tarrow
