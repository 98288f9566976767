#pragma once
// The course obstacles and hazards a course file may place, registered by type name.
namespace tarrow {

class ComponentTypes;

void registerObstacleComponentTypes(ComponentTypes& types);

}  // namespace tarrow
