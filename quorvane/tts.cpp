/*
 * Turns a text into a series of GETs to a speech service and writes the bodies of the answers, in
 * order, to a stream or a file. The constructor runs its arguments through check_arguments once
 * and keeps the results in const fields. write_to_fp and save both end in write_parts, which has
 * the text cut by tokenize, builds all requests and then takes one answer after another from the
 * answer source. An HTTP failure leaves as a QuorvaneError holding a copy of the client, from
 * which infer_msg words the message when none is given.
 */
#include "quorvane/tts.h"

#include <exception>
#include <filesystem>
#include <fstream>

#include "platform/https_client.h"
#include "platform/path_text.h"
#include "platform/utf8.h"
#include "quorvane/constants.h"
#include "quorvane/lang.h"
#include "quorvane/logging.h"
#include "quorvane/tokenizer/core.h"
#include "quorvane/tokenizer/pre_processors.h"
#include "quorvane/tokenizer/tokenizer_cases.h"
#include "quorvane/utils.h"

namespace quorvane {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kPieceBytes = 1024;

// Gives the list as the log shows it, such as "[<function newline>, <function word_sub>]"; an
// empty list gives "[]".
std::string names(const std::vector<PreProcessorFunc>& funcs) {
  std::string out = "[";
  for (std::size_t i = 0; i < funcs.size(); ++i) out += (i ? ", <function " : "<function ") + funcs[i].name + ">";
  return out + "]";
}

std::string speed_text(const SpeedArg& speed) {
  return std::holds_alternative<int>(speed) ? std::to_string(std::get<int>(speed)) : std::get<std::string>(speed);
}

// Changes ASCII letters only and ignores the locale, so the bytes of a multi-byte UTF-8 character
// pass through untouched.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The scale runs backwards: 5 is the slowest and -5 the fastest. Words must match exactly, so
// "Slow" and the string "3" both fall through to the throw, as does the integer 6.
int parse_speed(const SpeedArg& speed) {
  if (const auto* word = std::get_if<std::string>(&speed)) {
    if (*word == "slow") return Speed::SLOW;
    if (*word == "normal") return Speed::NORMAL;
    if (*word == "fast") return Speed::FAST;
  } else if (const int value = std::get<int>(speed); value >= -5 && value <= 5) {
    return value;
  }
  throw std::invalid_argument("Expected `speed` in 'slow', 'normal', 'fast' or an integer between -5 and 5. Got " +
                              speed_text(speed));
}

// Returns the code in lower case, so "KO" is looked up and kept as "ko". Without lang_check the
// list is not fetched and the code is taken as given.
std::string checked_lang(const std::string& lang, const std::string& tld, bool lang_check) {
  const std::string code = lower(lang);
  if (!lang_check) return code;
  LanguageMap langs;
  try {
    langs = tts_langs(tld);
  } catch (const std::runtime_error& e) {
    tts_logger().debug(e.what());
    tts_logger().warning(e.what());
    return code;  // no list: go on without the test
  }
  const bool known = std::any_of(langs.begin(), langs.end(), [&](const auto& entry) { return entry.first == code; });
  // The message quotes the caller's own spelling, not the lower-case code.
  if (!known) throw std::invalid_argument("Language not supported: " + lang);
  return code;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>> Quorvane::QUORVANE_HEADERS = {
    {"Referer", "https://papago.naver.com/"},
    {"User-Agent",
     "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/47.0.2526.106 Safari/537.36"},
};

// The order counts: end_of_line_hyphen must see the line feed before newline replaces it.
// "exam-\nple" becomes "example"; the other way round it would end as "exam- ple".
const std::vector<PreProcessorFunc>& default_pre_processor_funcs() {
  static const std::vector<PreProcessorFunc> funcs = {
      {"tone_marks", pre_processors::tone_marks},
      {"end_of_line_hyphen", pre_processors::end_of_line_hyphen},
      {"newline", pre_processors::newline},
      {"abbreviations", pre_processors::abbreviations},
      {"word_sub", pre_processors::word_sub},
  };
  return funcs;
}

const TokenizerFunc& default_tokenizer_func() {
  // A static needs no capture, so the function below uses it directly. It comes first because the
  // name of that function is built from its pattern text.
  static const auto tokenizer = std::make_shared<const Tokenizer>(std::vector<RegexFunc>{
      {"tone_marks", tokenizer_cases::tone_marks},
      {"period_comma", tokenizer_cases::period_comma},
      {"colon", tokenizer_cases::colon},
      {"other_punctuation", tokenizer_cases::other_punctuation},
  });
  static const TokenizerFunc func{"<bound method Tokenizer.run of " + tokenizer->str() + ">",
                                  [](std::string_view text) { return tokenizer->run(text); }};
  return func;
}

std::vector<std::string> tokenize(const std::string& text, const std::vector<PreProcessorFunc>& pre_processor_funcs,
                                  const TokenizerFunc& tokenizer_func) {
  // The later steps decode the text without testing the result, so bad bytes have to be stopped
  // here.
  if (!tavelio::is_valid_utf8(text)) throw std::invalid_argument("text is not UTF-8");
  std::string t = strip(text);
  for (const PreProcessorFunc& pp : pre_processor_funcs) {
    tts_logger().debug("pre-processing: <function " + pp.name + ">");
    t = pp.func(std::move(t));
  }
  // Measured after the pre-processors, since they change the length: "M." grows from 2 to 8 code
  // points. A text of 100 goes out whole, even with several sentences, and one of 101 is split. A
  // text of punctuation alone gives an empty list.
  if (_len(t) <= Quorvane::QUORVANE_MAX_CHARS) return _clean_tokens({t});

  tts_logger().debug("tokenizing: " + tokenizer_func.name);
  std::vector<std::string> parts;
  // Cleaning comes before cutting, so tokens of bare punctuation never become parts, and the
  // spaces at a token's ends do not count towards its 100 code points.
  for (const std::string& token : _clean_tokens(tokenizer_func.func(t)))
    for (std::string& part : _minimize(token, " ", Quorvane::QUORVANE_MAX_CHARS)) parts.push_back(std::move(part));
  return parts;
}

namespace detail {

// What the constructor's checks leave for the fields.
struct CheckedArguments {
  // The order of these members is the order of the initialiser list in check_arguments; the two
  // must change together.
  std::string text, tld, lang, speaker;
  bool lang_check;
  int speed;
};

}  // namespace detail

namespace {

// The constructor's checks, in their order.
detail::CheckedArguments check_arguments(const std::string& text, const std::string& lang, const std::string& tld, const SpeedArg& speed,
                        const std::string& gender, bool lang_check, const std::vector<PreProcessorFunc>& pre,
                        const TokenizerFunc& tok) {
  Logger& log = tts_logger();
  // Guarded so that the texts are not put together when nothing is logged. It stands before the
  // checks, so arguments that are then refused still show in the log.
  if (log.active()) {
    log.debug("text: " + text);
    log.debug("lang: " + lang);
    log.debug("tld: " + tld);
    log.debug("speed: " + speed_text(speed));
    log.debug("gender: " + gender);
    log.debug(std::string("lang_check: ") + (lang_check ? "True" : "False"));
    log.debug("pre_processor_funcs: " + names(pre));
    log.debug("tokenizer_func: " + tok.name);
  }
  // Catches only the text of no bytes. One of spaces passes here and fails in write_parts, once
  // tokenizing has left no part.
  if (text.empty()) throw PreconditionError("No text to speak");
  // The language is checked while this list is filled, so a bad language is reported before a bad
  // speed.
  detail::CheckedArguments c{text, tld, checked_lang(lang, tld, lang_check), "", lang_check, 0};
  // Needs the lower-case code that checked_lang returned, not the caller's spelling.
  c.speaker = get_speaker(c.lang, gender);
  c.speed = parse_speed(speed);
  return c;
}

}  // namespace

Quorvane::Quorvane(std::string text_, std::string lang_, std::string tld_, SpeedArg speed_, std::string gender,
                   bool lang_check_, std::vector<PreProcessorFunc> pre, TokenizerFunc tok)
    // The target takes `pre` and `tok` by reference, so nothing is moved from
    // them before check_arguments (evaluated in any order) has read them.
    : Quorvane(check_arguments(text_, lang_, tld_, speed_, gender, lang_check_, pre, tok), std::move(pre), std::move(tok)) {}

Quorvane::Quorvane(detail::CheckedArguments&& c, std::vector<PreProcessorFunc>&& pre, TokenizerFunc&& tok)
    : text(std::move(c.text)),
      tld(std::move(c.tld)),
      lang_check(c.lang_check),
      lang(std::move(c.lang)),
      speaker(std::move(c.speaker)),
      speed(c.speed),
      pre_processor_funcs(std::move(pre)),
      tokenizer_func(std::move(tok)) {}

std::vector<std::string> Quorvane::_tokenize(const std::string& t) const { return tokenize(t, pre_processor_funcs, tokenizer_func); }

// The name serves only the log and the error messages.
void Quorvane::write_to_fp(std::ostream& fp) const { write_parts(fp, "<stream>"); }

// Sends one GET for each part and appends the bodies to `fp` in the order of the text. A failure
// part-way leaves the bodies already written in `fp`; removing them is up to the caller, as save
// does with its file.
void Quorvane::write_parts(std::ostream& fp, const std::string& output_name) const {
  Logger& log = tts_logger();
  const std::vector<std::string> parts = _tokenize(text);
  log.debug("text_parts: " + std::to_string(parts.size()));
  // Reached by a text such as "?!", which the constructor accepts but _clean_tokens drops.
  if (parts.empty()) throw PreconditionError("No text to send to TTS API");

  std::vector<tavelio::HttpHeader> headers;
  std::string headers_text;
  for (const auto& [name, value] : QUORVANE_HEADERS) {
    headers.push_back({name, value});
    headers_text += (headers_text.empty() ? "{'" : ", '") + name + "': '" + value + "'";
  }
  headers_text += "}";

  std::vector<Request> requests;
  // All requests are built before the first answer is asked for, so the source is given the whole
  // list at once. It is declared before `source` and therefore outlives it.
  for (const std::string& part : parts) requests.push_back({translate_endpoint(part, speaker, speed, tld), headers});
  const auto source = source_(requests);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string index = std::to_string(i);
    const std::string& url = requests[i].url;
    const Answer* answer = nullptr;
    try {
      // The source owns the answer. Each turn calls next() once, which keeps answer i in step with
      // requests[i].
      answer = &source->next();
    } catch (const tavelio::HttpBodyTooLarge& e) {
      // An answer, but none to write: say so rather than "Failed to connect".
      log.debug(e.what());
      // Counted from one for the reader, while the log lines count from zero: index 0 of three
      // parts reads "1 of 3".
      const std::string part = std::to_string(i + 1) + " of " + std::to_string(parts.size());
      // The error holds its own copy of the client, so it can be examined after this client is
      // gone.
      throw QuorvaneError("Too large an answer for part " + part + " from TTS API: " + e.what(),
                          std::make_shared<const Quorvane>(*this));
    } catch (const tavelio::HttpError& e) {
      log.debug(e.what());
      // Nested: whoever catches it can still tell what kind of failure it
      // was (no connection at all, say).
      std::throw_with_nested(QuorvaneError(std::nullopt, std::make_shared<const Quorvane>(*this)));
    }
    const tavelio::HttpResponse& r = answer->response;
    if (answer->replayed) {
      log.debug("cached-" + index + ": " + url);
    } else {
      log.debug("headers-" + index + ": " + headers_text);
      log.debug("url-" + index + ": " + url);
      log.debug("status-" + index + ": " + std::to_string(r.status));
    }
    // Tested before anything is written, so the body of an error answer never gets into the sound.
    if (r.status >= 400 && r.status <= 599) {
      log.debug(std::to_string(r.status) + (r.status < 500 ? " Client Error: " : " Server Error: ") + r.reason +
                " for url: " + url);
      throw QuorvaneError(std::nullopt, std::make_shared<const Quorvane>(*this), Response{r.status, r.reason});
    }
    if (!fp.good()) throw ArgumentTypeError("'fp' is not a file-like object or it does not take bytes: the stream is not writable");
    // A body of 2500 bytes goes out as 1024, 1024 and 452, with the stream tested after each
    // piece. An empty body writes nothing and still counts as written.
    for (std::size_t at = 0; at < r.body.size(); at += kPieceBytes) {
      fp.write(r.body.data() + at, static_cast<std::streamsize>(std::min(kPieceBytes, r.body.size() - at)));
      if (!fp) throw std::ios_base::failure("cannot write the speech to " + output_name);
    }
    source->written();  // kept only once its body went out whole
    log.debug("part-" + index + " written to " + output_name);
  }
}

// Opening the file empties it, so an earlier sound at this path is gone before the first GET. Only
// a QuorvaneError removes the new file; other errors pass through and leave it in place.
void Quorvane::save(const std::string& savefile) const {
  const fs::path path = tavelio::path_from_utf8(savefile);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw fs::filesystem_error("cannot open the speech file", path, std::error_code(errno, std::generic_category()));
  try {
    write_parts(out, savefile);
    // Buffered bytes may fail only when they reach the disk. Flushing here brings that out as an
    // exception, where the stream's destructor would keep quiet about it.
    out.flush();
    if (!out) throw std::ios_base::failure("cannot write the speech to " + savefile);
    tts_logger().debug("Saved to " + savefile);
  } catch (const QuorvaneError&) {
    // Closed first because Windows does not normally delete a file that is still open.
    out.close();
    fs::remove(path);  // a filesystem_error here replaces the QuorvaneError
    throw;
  }
}

// The base class is initialised first, so what() gets its text before the arguments are moved into
// the fields. An empty message counts as none for what(), yet `msg` keeps it as given. With
// neither message nor client the text is empty.
QuorvaneError::QuorvaneError(std::optional<std::string> m, std::shared_ptr<const Quorvane> t, std::optional<Response> response)
    : std::runtime_error(m && !m->empty() ? *m : t ? infer_msg(*t, response) : std::string()),
      msg(std::move(m)),
      tts(std::move(t)),
      rsp(std::move(response)) {}

// Without a response no answer came, and the host is blamed unless it is the default "com". With
// one, the first matching status decides: 404 names the language only when lang_check was off, and
// 404 with the check on gives "Unknown".
std::string QuorvaneError::infer_msg(const Quorvane& tts, const std::optional<Response>& rsp) {
  std::string premise, cause;
  if (!rsp) {
    premise = "Failed to connect";
    cause = tts.tld == "com" ? "Unknown" : "Host '" + translate_base(tts.tld) + "' is not reachable";
  } else {
    premise = std::to_string(rsp->status_code) + " (" + rsp->reason + ") from TTS API";
    if (rsp->status_code == 403)
      cause = "Bad token or upstream API changes";
    else if (rsp->status_code == 404 && !tts.lang_check)
      cause = "Unsupported language '" + tts.lang + "'";
    else if (rsp->status_code >= 500)
      cause = "Uptream API error. Try again later.";
    else
      cause = "Unknown";
  }
  return premise + ". Probable cause: " + cause;
}

}  // namespace quorvane
