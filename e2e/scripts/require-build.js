// Run before the tests: a missing program or driver is reported once, clearly, instead of as
// a failure of every test.
import { requireBinary } from "../support/harness.js";

try {
  requireBinary();
} catch (e) {
  console.error(`e2e: ${e.message}`);
  process.exit(1);
}
