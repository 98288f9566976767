#pragma once
// Course scenes are files: every assets/courses/<scene name>.json becomes a scene of that
// name, built by the scene-file loader with the game's course components registered.
#include <filesystem>
#include <string>
#include <vector>

namespace tarrow {

class App;

/// The folder of the course files ("assets.dir" of the settings, else the source tree's).
std::filesystem::path coursesDir(App& app);
/// Scene names of the shipped course files, sorted.
std::vector<std::string> courseSceneNames(App& app);
/// The game's components a course file may name.
void registerCourseComponentTypes(App& app);
/// A scene per course file; building one loads its file (errors go to the log).
void registerCourseScenes(App& app);

}  // namespace tarrow
