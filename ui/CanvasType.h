#pragma once
#include "engine/reflect/EnumNames.h"

namespace Quillmoor {

// The interface layer a panel is placed on, back to front.
enum class CanvasType {
    Bg = 0,
    Main = 1,
    Dialog = 2,
    Overlay = 3,
    System = 4,
    SystemDialog = 5,
    Debug = 6,
};
ENGINE_ENUM_NAMES(CanvasType, {CanvasType::Bg, "Bg"}, {CanvasType::Main, "Main"}, {CanvasType::Dialog, "Dialog"},
                  {CanvasType::Overlay, "Overlay"}, {CanvasType::System, "System"},
                  {CanvasType::SystemDialog, "SystemDialog"}, {CanvasType::Debug, "Debug"})

}  // namespace Quillmoor
