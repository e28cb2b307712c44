/*
 * This file defines the load-time holder of the engine's state.
 */
#include "plugin/engine/engine_state.h"

constinit LoadTime<ENGINE_STATE> g_engine;
