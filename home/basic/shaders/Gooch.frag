// Gooch shading: cool where the surface turns from the light, warm where it faces it.
#version 120
uniform vec3 SurfaceColor;
uniform vec3 WarmColor;
uniform vec3 CoolColor;
uniform float DiffuseWarm;
uniform float DiffuseCool;
varying float NdotL;
varying vec3 ReflectVec;
varying vec3 ViewVec;

void main() {
    vec3 kcool = min(CoolColor + DiffuseCool * SurfaceColor, 1.0);
    vec3 kwarm = min(WarmColor + DiffuseWarm * SurfaceColor, 1.0);
    vec3 kfinal = mix(kcool, kwarm, NdotL);
    float spec = pow(max(dot(normalize(ReflectVec), normalize(ViewVec)), 0.0), 32.0);
    gl_FragColor = vec4(min(kfinal + spec, 1.0), 1.0);
}
