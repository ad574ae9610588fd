#pragma once

// What the user asked an editor for; every editor reports one of these with its picture.
enum class EditorOutput { copy, saveFile, saveAs, pin, ocr, scroll, cancel };

namespace EditorOutputs {

// Whether the output goes on with a picture: all but scroll and cancel.
constexpr bool needsImage(EditorOutput output)
{
    return output != EditorOutput::scroll && output != EditorOutput::cancel;
}

} // namespace EditorOutputs
