/*
 * Chains the builder's steps: it reads the source and builds its line image, then either writes
 * that image as it is or scrambles it and embeds it, with the image resources, into a copy of the
 * engine. The steps are chained with &&, so the output is written last and only after every
 * earlier step succeeded.
 */
#include "program_packer.h"

#include "file_access.h"
#include "image_builder.h"
#include "image_scramble.h"
#include "resource_embedder.h"
#include "scramble_key_builder.h"

namespace kestrun {
namespace {

bool imageFromSourceFile(const std::string& sourcePath, std::string& image, std::string& error) {
    std::string source;
    return readWholeFile(sourcePath, source, error) && buildImage(source, sourcePath, image, error);
}

}  // namespace

bool packImage(const std::string& image, const std::vector<std::uint8_t>& engineExe, const std::string& engineName,
               std::vector<std::uint8_t>& packedExe, std::string& error,
               const std::vector<ImageResourceFile>& images) {
    // Images are checked first so their messages name the image path without the engine's name in
    // front.
    for (const ImageResourceFile& file : images)
        if (!checkImageResourceFile(file, error)) return false;
    std::vector<std::uint8_t> scrambled(image.begin(), image.end());
    scrambleImage(scrambled.data(), scrambled.size(), kBuilderScrambleKey);
    // Embedding errors, including those from adding images, get the engine's name in front.
    if (!embedProgramResource(engineExe, scrambled, packedExe, error, images)) {
        error = engineName + ": " + error;
        return false;
    }
    return true;
}

bool writeProgramImage(const std::string& sourcePath, const std::string& outputPath, std::string& error) {
    std::string image;
    return imageFromSourceFile(sourcePath, image, error) &&
           writeFileReplacing(outputPath, image.data(), image.size(), error);
}

bool packProgram(const std::string& sourcePath, const std::string& enginePath, const std::string& outputPath,
                 std::string& error, std::vector<ImageResourceFile> imageResources) {
    std::string image;
    std::vector<std::uint8_t> engine, packed;
    // The parameter is a copy so its bytes can be filled here. One unreadable image stops
    // everything before the source is built.
    for (ImageResourceFile& file : imageResources)
        if (!readWholeFile(file.path, file.bytes, error)) return false;
    return imageFromSourceFile(sourcePath, image, error) && readWholeFile(enginePath, engine, error) &&
           packImage(image, engine, enginePath, packed, error, imageResources) &&
           writeFileReplacing(outputPath, packed.data(), packed.size(), error);
}

}  // namespace kestrun
