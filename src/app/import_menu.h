// "ファイル" → "glTFから人形を作成…": a figure from a glTF scene written as a
// choreography with its meshes and textures (export/gltf_import.h), then
// opened like any choreography.
#pragma once

// Asks for the glTF file, then for the .mod to write (asking again before
// overwriting files already there), writes it and opens it. Refusals and
// what was changed on the way (renamed parts, notices) are told.
void ImportGltfFigureCommand();
