// The CommonMark suite (from the commonmark-spec package) through the viewer's own pipeline and
// through the bare parser, compared after the same normalisation (suiteNormalise.ts).
import {
  AUTOLINK_TEXT,
  FRONT_MATTER,
  GFM_LITERALS,
  TAG_FILTER,
  UNKNOWN_ATTRIBUTES,
  commonMarkExamples,
  describeSuite,
  type Differences,
} from "./suites";

/** Every CommonMark example our pipeline does not render as expected, by number. */
const EXPECTED_DIFFERENCES: Differences = {
  96: { reason: FRONT_MATTER, removes: true },
  170: { reason: `${TAG_FILTER} (<script>)` },
  171: { reason: `${TAG_FILTER} (<textarea>)` },
  172: { reason: `${TAG_FILTER} (<style>)` },
  173: { reason: `${TAG_FILTER} (<style>)` },
  176: { reason: `${TAG_FILTER} (<style>)` },
  178: { reason: `${TAG_FILTER} (<script>)` },
  596: { reason: `${AUTOLINK_TEXT} (irc:)` },
  598: { reason: `${AUTOLINK_TEXT} (a+b+c:)` },
  599: { reason: `${AUTOLINK_TEXT} (made-up-scheme:)` },
  601: { reason: `${AUTOLINK_TEXT} (localhost:)` },
  602: { reason: GFM_LITERALS },
  608: { reason: GFM_LITERALS },
  611: { reason: GFM_LITERALS },
  612: { reason: GFM_LITERALS },
  616: { reason: UNKNOWN_ATTRIBUTES },
};

describeSuite("CommonMark", commonMarkExamples(), 652, EXPECTED_DIFFERENCES);
