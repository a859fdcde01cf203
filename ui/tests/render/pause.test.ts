// The pause between steps of long work yields only once its work time is used up.
import { describe, expect, it } from "vitest";
import { afterNextFrame, pauser } from "../../src/render/pause";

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

describe("afterNextFrame", () => {
  it("resolves in the task after the next frame, or after its limit when no frame comes", async () => {
    let frame: (() => void) | null = null;
    const view = { requestAnimationFrame: (f: () => void) => ((frame = f), 1) } as unknown as Window;
    let resolved = false;
    const waiting = afterNextFrame(10_000, view).then(() => (resolved = true));
    await new Promise((r) => setTimeout(r, 20));
    expect(resolved).toBe(false);
    frame!();
    await waiting;
    expect(resolved).toBe(true);
    const started = Date.now();
    await afterNextFrame(30, { requestAnimationFrame: () => 1 } as unknown as Window);
    expect(Date.now() - started).toBeGreaterThanOrEqual(25);
  });
});
