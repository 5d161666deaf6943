// Quorvane: has Naver's dictionary speech service read a text aloud and
// writes the MP3 data of all its text parts, in order, to one output.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "quorvane/answer_source.h"

namespace quorvane {

// A precondition of the call does not hold (no text, nothing to send).
class PreconditionError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// An argument of the wrong kind (an output that takes no bytes).
class ArgumentTypeError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

struct Speed {
  static constexpr int SLOW = 5;
  static constexpr int NORMAL = 0;
  static constexpr int FAST = -5;
};

// "slow", "normal", "fast", or an integer from -5 to 5.
using SpeedArg = std::variant<std::string, int>;

// A named text-to-text function: a pre-processor.
struct PreProcessorFunc {
  std::string name;
  std::function<std::string(std::string)> func;
};

// A named function from a text to its tokens.
struct TokenizerFunc {
  std::string name;
  std::function<std::vector<std::string>(std::string_view)> func;
};

// The default lists, built once and shared by every client.
const std::vector<PreProcessorFunc>& default_pre_processor_funcs();
const TokenizerFunc& default_tokenizer_func();

// The chunking procedure: the text parts of `text`, each at most
// QUORVANE_MAX_CHARS code points. Pure; never fails for UTF-8 input.
std::vector<std::string> tokenize(const std::string& text, const std::vector<PreProcessorFunc>& pre_processor_funcs,
                                  const TokenizerFunc& tokenizer_func);

namespace detail {
struct CheckedArguments;
}

struct Response {
  long status_code = 0;
  std::string reason;
};

class Quorvane {
 public:
  static constexpr std::size_t QUORVANE_MAX_CHARS = 100;
  static const std::vector<std::pair<std::string, std::string>> QUORVANE_HEADERS;

  // Checks the arguments in order: text, language, speed. Sends nothing.
  explicit Quorvane(std::string text, std::string lang = "ko", std::string tld = "com", SpeedArg speed = "normal",
                    std::string gender = "f", bool lang_check = true,
                    std::vector<PreProcessorFunc> pre_processor_funcs = default_pre_processor_funcs(),
                    TokenizerFunc tokenizer_func = default_tokenizer_func());

  // Fetches every text part in order and appends its body to `fp`, in
  // pieces of at most 1024 bytes. Throws QuorvaneError for a failed GET.
  void write_to_fp(std::ostream& fp) const;
  // Writes the MP3 file at `savefile` (a UTF-8 name); deletes it again when
  // a GET fails.
  void save(const std::string& savefile) const;

  std::vector<std::string> _tokenize(const std::string& text) const;

  // Where later calls of write_to_fp and save get the answers to their
  // text parts' GETs. The default, one_at_a_time, sends each GET in turn.
  // Set before use; the client is not to be shared with a thread that saves
  // meanwhile.
  void set_answer_source(AnswerSourceFactory source) { source_ = std::move(source); }

 private:
  Quorvane(detail::CheckedArguments&& checked, std::vector<PreProcessorFunc>&& pre_processor_funcs,
           TokenizerFunc&& tokenizer_func);
  void write_parts(std::ostream& fp, const std::string& output_name) const;

 public:

  const std::string text;
  const std::string tld;
  // (declared in the order the constructor sets them)
  const bool lang_check;
  const std::string lang;
  const std::string speaker;
  const int speed;
  const std::vector<PreProcessorFunc> pre_processor_funcs;
  const TokenizerFunc tokenizer_func;

 private:
  AnswerSourceFactory source_ = one_at_a_time;
};

class QuorvaneError : public std::runtime_error {
 public:
  explicit QuorvaneError(std::optional<std::string> msg = std::nullopt, std::shared_ptr<const Quorvane> tts = nullptr,
                         std::optional<Response> response = std::nullopt);

  // "{premise}. Probable cause: {cause}".
  static std::string infer_msg(const Quorvane& tts, const std::optional<Response>& rsp = std::nullopt);

  const std::optional<std::string> msg;
  const std::shared_ptr<const Quorvane> tts;
  const std::optional<Response> rsp;
};

}  // namespace quorvane
