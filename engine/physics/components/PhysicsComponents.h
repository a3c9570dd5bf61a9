#pragma once
// Everything of the physics a game file needs: bodies, colliders, joints, contacts and queries.
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/Collision.h"
#include "engine/physics/components/Joint.h"
#include "engine/physics/components/Physics.h"
#include "engine/physics/components/PhysicsModule.h"
#include "engine/physics/components/Rigidbody.h"
