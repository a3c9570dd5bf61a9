#pragma once
// Everything a game file needs to put things on screen: cameras, lights and the environment,
// mesh and line renderers, particle systems and mesh baking.
#include "engine/render/Material.h"
#include "engine/render/Meshes.h"
#include "engine/render/Texture.h"
#include "engine/scene/Camera.h"
#include "engine/scene/LineRenderer.h"
#include "engine/scene/MeshBaker.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderComponent.h"
#include "engine/scene/RenderSettings.h"
