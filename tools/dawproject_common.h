// What the DAWproject writer and reader share: the ids they give the
// session's objects, colours for hues, and the metadata fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vspl::tool {

// Archive entries and their size bounds (an entry larger than its bound is refused).
inline constexpr std::string_view kProjectEntry = "project.xml";
inline constexpr std::string_view kMetadataEntry = "metadata.xml";
inline constexpr uint64_t kDocumentLimit = 256ull << 20;
inline constexpr uint64_t kStateLimit = 64ull << 20;
inline constexpr uint64_t kMediaLimit = 8ull << 30;

// The session's own ids travel in the element ids ("track3", "device3_0"),
// so that a project this command wrote reads back with the same ids.
// `numbers` joined by "_" after `prefix`.
std::string MakeId(std::string_view prefix, std::initializer_list<int64_t> numbers);
// The numbers of an id made by MakeId with `prefix`; empty when it is not one.
std::vector<int64_t> ParseId(std::string_view id, std::string_view prefix);

// "#RRGGBB" of a hue (0 to 1, full saturation and value); empty for a
// negative hue, which names no colour.
std::string ColourOfHue(double hue);
// The hue of "#RRGGBB"; nothing for another text or a grey.
std::optional<double> HueOfColour(std::string_view colour);

// The shortest texts that read back as the same number.
std::string NumberText(double value);
std::string NumberText(float value);

// The metadata elements after Title, with the property key each is carried in.
struct MetadataField {
    std::string_view element;
    std::string_view property;
};
inline constexpr MetadataField kMetadataFields[] = {
    {"Artist", "artist"},     {"Album", "album"},         {"OriginalArtist", "originalArtist"},
    {"Composer", "composer"}, {"Songwriter", "songwriter"}, {"Producer", "producer"},
    {"Arranger", "arranger"}, {"Year", "year"},           {"Genre", "genre"},
    {"Copyright", "copyright"}, {"Website", "website"},   {"Comment", "comment"},
};

// Plug-in formats by the prefix of a component id ("VST3:Reverb").
struct PluginFormat {
    std::string_view prefix;
    std::string_view element;
};
inline constexpr PluginFormat kPluginFormats[] = {
    {"VST3:", "Vst3Plugin"}, {"VST2:", "Vst2Plugin"}, {"VST:", "Vst2Plugin"},
    {"CLAP:", "ClapPlugin"}, {"AU:", "AuPlugin"},
};

// Audio channels of a session or track channel type (1 mono, 2 stereo, 6
// five-point-one), and back; 0 for an unknown type or count.
int ChannelsOfType(uint32_t channelType);
uint32_t TypeOfChannels(int channels);

}  // namespace vspl::tool
