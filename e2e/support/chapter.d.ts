// Types of chapter.js for the page's TypeScript tests.
export function paragraph(section: number, index: number): string;
export function sectionTitle(n: number): string;
export function chapterText(count?: number): string;
export function writeChapter(folder: string, text?: string, name?: string): string;
