// skyramp-pack: builds the content folder the game downloads from scenes/.
#include <CLI/CLI.hpp>

#include <iostream>

#include "tools/pack/content_packer.h"

int main(int argc, char** argv) {
    skyramp::PackOptions options;
    CLI::App app{"Builds AssetBundles, gameplay and Version.txt from a scenes folder."};
    app.add_option("--scenes", options.scenes_dir, "the scenes folder")->required();
    app.add_option("--out", options.out_dir, "the content folder to write")->required();
    app.add_option("--version", options.version, "the game version for Version.txt")->required();
    // Returns from main on --help and on a missing or unknown option, so pack_content runs only
    // with all three values given.
    CLI11_PARSE(app, argc, argv);

    const skyramp::PackResult result = skyramp::pack_content(options);
    // Errors go to stderr with exit code 1; stdout gets just the hash line of a finished build.
    if (!result.ok) {
        std::cerr << "skyramp-pack: " << result.error << "\n";
        return 1;
    }
    std::cout << "gameplay " << result.gameplay_hash.to_string() << "\n";
    return 0;
}
