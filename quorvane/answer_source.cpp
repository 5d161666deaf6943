/*
 * Sends each request only when next() asks for it, in list order over one session, and holds just
 * the latest answer, which the following call overwrites.
 */
#include "quorvane/answer_source.h"

namespace quorvane {
namespace {

class OneAtATime : public AnswerSource {
 public:
  explicit OneAtATime(std::vector<Request> requests) : requests_(std::move(requests)) {}

  const Answer& next() override {
    // The position advances before the GET, so a request that throws is not repeated by the next
    // call. Asking past the last request throws std::out_of_range.
    const Request& request = requests_.at(next_++);
    answer_ = {session_.get(request.url, request.headers), false};
    return answer_;
  }
  void written() override {}

 private:
  std::vector<Request> requests_;
  std::size_t next_ = 0;
  Answer answer_;
  tavelio::HttpsSession session_;
};

}  // namespace

std::unique_ptr<AnswerSource> one_at_a_time(std::vector<Request> requests) {
  return std::make_unique<OneAtATime>(std::move(requests));
}

}  // namespace quorvane
