// The window's history of visited documents, with the reading place each was left at.
import type { ReadingPlace } from "./place";

/** One visited document. */
export interface Visit {
  path: string;
  /** Where the reader was when they left it; null until they leave. */
  place: ReadingPlace | null;
  /** The open folder the document was opened within, or null: what bounds its images on every return. */
  boundary: string | null;
}

/** Whether Back and Forward lead anywhere. */
export interface HistorySteps {
  back: boolean;
  forward: boolean;
}

/**
 * The visits of one window, oldest first, and the one shown. A new visit drops the visits ahead
 * of the current one, as a browser does. Pasted text and the home screen are not visits: while
 * either is shown, Back returns to the current visit itself.
 */
export class History {
  private visits: Visit[] = [];
  private at = -1;

  /** The visit being shown (or last shown), or null before the first. */
  get current(): Visit | null {
    return this.visits[this.at] ?? null;
  }

  /** Records a new visit to `path`. Visiting the document already current adds nothing but its new boundary. */
  visit(path: string, boundary: string | null = null): void {
    const current = this.current;
    if (current?.path === path) {
      current.boundary = boundary;
      return;
    }
    this.visits = [...this.visits.slice(0, this.at + 1), { path, place: null, boundary }];
    this.at = this.visits.length - 1;
  }

  /** Notes the reading place of the current visit as the reader leaves it. */
  leave(place: ReadingPlace | null): void {
    const visit = this.current;
    if (visit) visit.place = place;
  }

  /**
   * The visit Back leads to: the current one when it is not what is shown (`showing` is false),
   * else the one before. Moves there; null when there is none.
   */
  back(showing: boolean): Visit | null {
    if (!showing) return this.current;
    if (this.at <= 0) return null;
    this.at--;
    return this.visits[this.at];
  }

  /** The visit after the current one, moving there; null at the end or while it is not shown. */
  forward(showing: boolean): Visit | null {
    if (!showing || this.at >= this.visits.length - 1) return null;
    this.at++;
    return this.visits[this.at];
  }

  /** What Back and Forward would do, given whether the current visit is shown. */
  steps(showing: boolean): HistorySteps {
    if (!showing) return { back: this.at >= 0, forward: false };
    return { back: this.at > 0, forward: this.at < this.visits.length - 1 };
  }
}
