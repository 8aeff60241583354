import type { ThemeId } from "../types";

export interface ThemeOption {
  id: ThemeId;
  /** Shown as written in every language. */
  name: string;
  description: string;
}

export const THEMES: readonly ThemeOption[] = [
  { id: "business-blue", name: "商务蓝", description: "白底浅灰，蓝色主按钮，绿色成功" },
  { id: "night-dark", name: "深色夜间", description: "深色背景，蓝/青主色，适合夜间使用" },
  { id: "emerald-green", name: "翡翠绿/效率绿", description: "浅绿灰背景，绿色主色，强调数据处理成功感" },
];
