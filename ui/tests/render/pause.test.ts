// The pause between steps of long work yields only once its work time is used up.
import { describe, expect, it } from "vitest";
import { pauser } from "../../src/render/pause";

describe("pauser", () => {
  it("runs short work straight through and yields once the work time has passed", async () => {
    let clock = 0;
    const pause = pauser(40, () => clock);
    const yielded = async (): Promise<boolean> => {
      let later = false;
      const timer = setTimeout(() => (later = true), 0);
      await pause();
      clearTimeout(timer);
      return later;
    };
    clock = 39;
    expect(await yielded()).toBe(false);
    clock = 40;
    expect(await yielded()).toBe(true);
    // The budget starts again after a yield.
    clock = 60;
    expect(await yielded()).toBe(false);
  });
});
