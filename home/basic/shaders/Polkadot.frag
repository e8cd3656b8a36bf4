// Polka dots: a dot of radius DotSize in every cell of size Spacing.
#version 120
uniform vec3 Spacing;
uniform float DotSize;
uniform vec3 ModelColour;
uniform vec3 PolkaDotColour;
varying vec3 MCposition;
varying float LightIntensity;

void main() {
    vec3 cell = mod(MCposition, Spacing) - 0.5 * Spacing;
    float inside = step(length(cell), DotSize * 0.5 * length(Spacing));
    gl_FragColor = vec4(mix(ModelColour, PolkaDotColour, inside) * LightIntensity, 1.0);
}
