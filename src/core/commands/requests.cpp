/*
 * Turns edit requests into edits and carries requests and answers as one-line JSON objects.
 * EditFor matches the edit name, checks the word count with Count and builds the edit through the
 * factories in edits.h. The "import" and "image" edits parse their single word first and refuse
 * bad input with a reason. RequestLine pairs with ParseRequestLine and AnswerLine with
 * ParseAnswerLine; both writers stamp kRequestVersion, and ParseRequestLine refuses any other
 * version. Settings images travel as lowercase hex through ImageHex and ImageFromHex.
 */
#include "commands/requests.h"

#include <nlohmann/json.hpp>

#include "commands/config_json.h"

namespace vantor {

namespace {

using Json = nlohmann::json;

// True when the word count lies in least..most. Otherwise error names the edit and the range:
// least 2, most 3 and four words give "the edit key-set takes 2..3 words, not 4". When least
// equals most, only one number is shown.
bool Count(const EditRequest& request, std::size_t least, std::size_t most, std::string& error) {
  if (request.args.size() >= least && request.args.size() <= most) return true;
  error = "the edit " + request.edit + " takes " + std::to_string(least) +
          (most == least ? "" : ".." + std::to_string(most)) + " words, not " + std::to_string(request.args.size());
  return false;
}

// Takes exactly two digits per image byte, high digit first. Only lowercase digits are accepted,
// so "ab" gives 171 (10*16+11) and "AB" fails. A wrong length or any other character gives
// nothing.
std::optional<SettingsImage> ImageFromHex(const std::string& hex) {
  if (hex.size() != 2 * kSettingsImageSize) return std::nullopt;
  SettingsImage image{};
  auto bytes = image.bytes();
  for (std::size_t i = 0; i < kSettingsImageSize; ++i) {
    int value = 0;
    for (std::size_t j = 0; j < 2; ++j) {
      const char c = hex[2 * i + j];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    bytes[i] = static_cast<Byte>(value);
  }
  return image;
}

}  // namespace

// Writes the high nibble first, always in lowercase, so ImageFromHex takes back what this writes;
// the byte 0x3c gives "3c".
std::string ImageHex(const SettingsImage& image) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * kSettingsImageSize);
  for (const Byte b : image.bytes()) {
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 15]);
  }
  return hex;
}

std::optional<Edit> EditFor(const EditRequest& request, const std::filesystem::path& program_dir, std::string& error) {
  const auto& a = request.args;
  const std::string& e = request.edit;
  if (e == "key-set") {
    if (!Count(request, 2, 3, error)) return std::nullopt;
    // Any third word other than "disable" leaves the key enabled rather than being refused.
    return KeySet(a[0], a[1], a.size() == 3 && a[2] == "disable");
  }
  if (e == "macro-new") {
    if (!Count(request, 0, 1, error)) return std::nullopt;
    // With no word the name is empty, which MacroNew takes as the manager's next name.
    return MacroNew(a.empty() ? std::string() : a[0]);
  }
  if (e == "macro-rename") {
    if (!Count(request, 2, 2, error)) return std::nullopt;
    return MacroRename(a[0], a[1]);
  }
  if (e == "macro-delete") {
    if (!Count(request, 1, 1, error)) return std::nullopt;
    return MacroDelete(a[0]);
  }
  if (e == "macro-import") {
    if (!Count(request, 1, 1, error)) return std::nullopt;
    return MacroImport(a[0]);
  }
  if (e == "profile-save" || e == "profile-load") {
    if (!Count(request, 1, 1, error)) return std::nullopt;
    return e == "profile-save" ? ProfileSave(a[0], program_dir) : ProfileLoad(a[0], program_dir);
  }
  if (e == "import") {
    if (!Count(request, 1, 1, error)) return std::nullopt;
    // The whole configuration arrives as one word. When parsing yields no edit, each parse error
    // is appended to error, one per line.
    ParsedConfiguration parsed = ParseConfiguration(a[0]);
    if (!parsed.edit) {
      for (const std::string& line : parsed.errors) error += (error.empty() ? "" : "\n") + line;
      return std::nullopt;
    }
    return parsed.edit;
  }
  if (e == "image") {
    if (!Count(request, 1, 1, error)) return std::nullopt;
    const std::optional<SettingsImage> image = ImageFromHex(a[0]);
    if (!image) {
      error = "the image is not " + std::to_string(2 * kSettingsImageSize) + " hex digits";
      return std::nullopt;
    }
    // The lambda holds its own copy of the decoded image, so every run of the edit replaces the
    // whole image with it.
    return ChangeImage([wanted = *image](SettingsImage& into) { into = wanted; });
  }
  if (e == "set") {
    // WHAT plus name and value pairs always gives an odd count: "lighting speed 3" is three words
    // and one pair. No words or an even count is refused.
    if (a.empty() || a.size() % 2 != 1) {
      error = "set takes WHAT and pairs of a name and a value";
      return std::nullopt;
    }
    std::vector<std::pair<std::string, std::string>> values;
    // i steps by two from 1, pairing a[1] with a[2], a[3] with a[4], and so on.
    for (std::size_t i = 1; i + 1 < a.size(); i += 2) values.emplace_back(a[i], a[i + 1]);
    return SettingEdit(a[0], values, error);
  }
  error = "unknown edit \"" + e + "\"";
  return std::nullopt;
}

std::string RequestLine(const EditRequest& request, const std::filesystem::path& data_dir) {
  const Json line = {{"vantor", kRequestVersion}, {"data_dir", data_dir.string()}, {"edit", request.edit},
                     {"args", request.args}};
  // An indent of -1 keeps the object on one line. The replace handler puts U+FFFD for invalid
  // UTF-8 instead of throwing, so a path or word in another encoding still yields a line.
  return line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

ParsedRequest ParseRequestLine(std::string_view line) {
  ParsedRequest parsed;
  Json json;
  try {
    // A parse failure becomes the error text instead of an escaping exception.
    json = Json::parse(line.begin(), line.end());
  } catch (const Json::exception& error) {
    parsed.error = std::string("not JSON: ") + error.what();
    return parsed;
  }
  // A non-object, or a missing or non-integer "vantor" field, is not taken as a request at all. A
  // different integer is reported with both versions below.
  if (!json.is_object() || !json.contains("vantor") || !json["vantor"].is_number_integer()) {
    parsed.error = "not a Vantor request";
    return parsed;
  }
  if (json["vantor"].get<long long>() != kRequestVersion) {
    parsed.error = "request version " + json["vantor"].dump() + "; this Vantor takes " + std::to_string(kRequestVersion);
    return parsed;
  }
  const auto data_dir = json.find("data_dir");
  const auto edit = json.find("edit");
  const auto args = json.find("args");
  // Every field must be present with its type. A single non-string among the args refuses the
  // whole line.
  if (data_dir == json.end() || !data_dir->is_string() || edit == json.end() || !edit->is_string() ||
      args == json.end() || !args->is_array() ||
      !std::all_of(args->begin(), args->end(), [](const Json& a) { return a.is_string(); })) {
    parsed.error = "a request needs data_dir, edit and args (strings)";
    return parsed;
  }
  parsed.data_dir = data_dir->get<std::string>();
  EditRequest request{edit->get<std::string>(), {}};
  for (const Json& word : *args) request.args.push_back(word.get<std::string>());
  parsed.request = std::move(request);
  return parsed;
}

std::string AnswerLine(const Answer& answer) {
  const Json line = {{"vantor", kRequestVersion}, {"status", answer.status}, {"out", answer.out},
                     {"error", answer.error}};
  return line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<Answer> ParseAnswerLine(std::string_view line) {
  try {
    const Json json = Json::parse(line.begin(), line.end());
    // Only an integer status is required, and the version is not checked. A missing out or error
    // becomes empty. A present but non-string out or error throws a type error, which the catch
    // turns into nothing.
    if (!json.is_object() || !json.value("status", Json()).is_number_integer()) return std::nullopt;
    Answer answer;
    answer.status = json["status"].get<int>();
    answer.out = json.value("out", std::string());
    answer.error = json.value("error", std::string());
    return answer;
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

}  // namespace vantor
