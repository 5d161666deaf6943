// Where the client's answers come from. A run names all its requests at
// once, in order, and then takes their answers one by one in that order,
// writing each before it asks for the next. A source may fetch ahead, or
// give an answer it kept from before; the client reads the same either way.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/https_client.h"

namespace quorvane {

struct Request {
  std::string url;
  std::vector<tavelio::HttpHeader> headers;
};

struct Answer {
  tavelio::HttpResponse response;
  bool replayed = false;  // an answer kept from an earlier run: no GET was sent
};

class AnswerSource {
 public:
  virtual ~AnswerSource() = default;
  // The answer to the next request, whatever its status, valid until the
  // next call. Throws tavelio::HttpError when that request got no response.
  virtual const Answer& next() = 0;
  // The caller wrote the answer it got last, whole.
  virtual void written() = 0;
};

// Makes the source of one run from its requests.
using AnswerSourceFactory = std::function<std::unique_ptr<AnswerSource>(std::vector<Request>)>;

// One GET per request, one after another over one connection, nothing kept.
std::unique_ptr<AnswerSource> one_at_a_time(std::vector<Request> requests);

}  // namespace quorvane
