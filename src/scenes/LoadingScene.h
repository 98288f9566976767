#pragma once
// The short "loading" scene that leads back to the menu.
namespace tarrow {

class App;

inline constexpr const char* kLoadingSceneName = "loading";

void registerLoadingScene(App& app);
void buildLoadingScene(App& app);

}  // namespace tarrow
