// Types of book.js for the page's TypeScript tests.
export function chapterTitle(n: number): string;
export function bookChapter(n: number): string;
export function bookText(options?: { chapters?: number; copies?: number }): string;
export function writeBook(folder: string, options?: { name?: string; chapters?: number; copies?: number }): string;
